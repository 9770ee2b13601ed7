#!/usr/bin/env python3
"""Writes the Windows tests' table of folder texts (tests/wine/registration_folders.txt)
from chain fuzzer corpus folders: each input's folder as the pass takes it (after the
2 bytes of scenario and parameter, the first 300 bytes, up to the first CR or LF, at
most 179 characters), in hexadecimal, one a
line, without repeats, shortest first, at most 400 of them.

Usage: fuzz/chain_table.py CORPUS_FOLDER...
"""
import pathlib
import sys

TABLE = pathlib.Path(__file__).resolve().parent.parent / "tests/wine/registration_folders.txt"


def taken_folder(stored: bytes) -> bytes:
    stored = stored[2:302]
    for end in (b"\r", b"\n"):
        stored = stored.split(end, 1)[0]
    return stored[:179]


def main() -> None:
    folders = set()
    for folder in sys.argv[1:]:
        for path in pathlib.Path(folder).iterdir():
            if path.is_file():
                folders.add(taken_folder(path.read_bytes()))
    chosen = sorted(folders, key=lambda f: (len(f), f))[:400]
    lines = ["# Folder texts from the chain fuzzer's corpus, in hexadecimal (fuzz/chain_table.py)."]
    TABLE.write_text("\n".join(lines + [f.hex() for f in chosen]) + "\n")
    print(f"{TABLE}: {len(chosen)} folders")


if __name__ == "__main__":
    main()
