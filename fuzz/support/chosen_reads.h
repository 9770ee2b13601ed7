// Fuzz inputs that stand for a text file read in pieces of chosen sizes, and
// the lines the text-file rules make of such a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win32.h"

namespace fuzz_support {

// A file and the sizes its reads hand back, in turn (none: whole buffers).
struct ChosenReads {
  std::vector<DWORD> sizes;
  std::string file;
  std::uint8_t flags = 0;  // the high bits of byte 0, free for the target
};

// Input: byte 0's low 4 bits give how many read sizes follow (0 to 15), each
// byte of them a size of 1 to 256; the rest is the file. False when too short.
bool DecodeChosenReads(const std::uint8_t* data, std::size_t size, ChosenReads& reads);

// Makes every ReadFile from now on hand back at most the chosen sizes, in turn.
void LimitReads(const ChosenReads& reads);

// The lines of `file` by the rules, read from the whole text at once: the file
// ends at the first Ctrl-Z that directly follows a line end; CR, LF and CR LF
// end a line, LF CR is two ends; a last line end adds no empty line; an empty
// file is one empty line; each line keeps its first 200 characters.
std::vector<std::string> ReferenceLines(const std::string& file);

}  // namespace fuzz_support
