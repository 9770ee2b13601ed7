// Text files opened by name and read line by line through a 256-byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bounded_text.h"
#include "win32.h"

constexpr std::size_t kTextBufferSize = 256;

// Byte 26 (Ctrl-Z) right after a line end marks the end of a text file.
constexpr unsigned char kTextEndMark = 26;

enum class TextFileMode { Reading, Writing, Appending };

// One open text file: its handle, its mode and the read buffer.
struct TextFile {
  HANDLE handle = nullptr;      // none while closed (a constant: a global needs no constructor)
  TextFileMode mode = TextFileMode::Reading;
  std::uint16_t openError = 0;  // I/O error number of the last failed open, else 0
  DWORD fill = 0;               // bytes the last refill put in `buffer`
  DWORD position = 0;           // the next byte to hand out
  bool lineCut = false;         // the last line read was longer than its capacity
  unsigned char buffer[kTextBufferSize] = {};
};

// The I/O error number of a Windows error code: 19 to 31 become 150 to 162,
// 32 becomes 5, others stay as they are.
std::uint16_t IoErrorNumber(DWORD code);

// Opens `name` ("/" taken as "\"): 'R' the existing file for reading, 'U' the
// same with write access too (so FlushTextFile can flush it), 'W' the file
// created anew or truncated for writing, any other letter the existing file
// for writing at its end. Never shared with other opens; an open refused for
// sharing is tried again for up to kBriefHoldBound ms. False when the open
// failed; its I/O error number is then in file.openError.
bool OpenTextFile(TextFile& file, const BoundedText<255>& name, char mode);

// Reads one line (ended by CR, LF or CR LF, or by the file's end), stores its
// first `capacity` characters in `chars` and skips the rest, setting
// file.lineCut when there was a rest. Returns the number stored. A failed
// read ends the tool with the fatal report.
std::size_t ReadTextLineChars(TextFile& file, char* chars, std::size_t capacity);

// The next line of `file`, cut to Capacity characters (see ReadTextLineChars).
template <std::size_t Capacity>
BoundedText<Capacity> ReadTextLine(TextFile& file) {
  char chars[Capacity];
  std::size_t length = ReadTextLineChars(file, chars, Capacity);
  return BoundedText<Capacity>(std::string_view(chars, length));
}

// Reads up to `capacity` bytes as they stand, line ends and Ctrl-Z included,
// into `bytes`, and sets `length` to the number read; false when a read
// failed (the last error says why), for the caller to judge.
bool ReadTextBytes(TextFile& file, char* bytes, std::size_t capacity, std::size_t& length);

// True when no byte is left or the next one is Ctrl-Z. A failed read ends the
// tool with the fatal report.
bool AtTextEnd(TextFile& file);

// Writes the file's data out to the disk (the handle needs write access);
// false when that failed.
bool FlushTextFile(TextFile& file);

// Closes the file's handle unless it is a character device; outcome ignored.
void CloseTextFile(TextFile& file);
