// Windows file names as Win32 resolves them, for the POSIX layer and the
// tests that make the folders it then finds.
#pragma once

#include <string>
#include <string_view>

#include "win32_subset.h"

namespace posix_layer {

// `name` read as letters of the ANSI page `ansiPage` (a trail byte 0x5C is no
// backslash), with its separators, "\" and "/", as "/", and normalised as
// Win32 does before a lookup: the last segment loses its trailing dots and
// blanks, every other one a single trailing dot; a segment of dots alone stays.
std::string ResolvedSegments(std::string_view name, UINT ansiPage);

// True when Windows refuses `name` in that page: it holds a TAB, "<", ">" or
// "|" as a letter of its own.
bool RefusedByWindows(std::string_view name, UINT ansiPage);

}  // namespace posix_layer
