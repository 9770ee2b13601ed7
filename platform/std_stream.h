// Whole-line writes to the standard output and standard error streams.
#pragma once

#include <cstdint>
#include <string_view>

enum class StdStream { Output, Error };

// The I/O error number of a short or failed write to a standard stream.
constexpr std::uint16_t kShortWriteError = 101;

// Takes the standard output and standard error handles; called once at start-up.
void TakeStdHandles();

// Writes the first 255 characters of `text` and CR LF in one WriteFile call.
// False when fewer bytes than the line holds were stored, a failed call included.
bool WriteStdLine(StdStream stream, std::string_view text);
