// Text from the console's code page into the one command lines are read in.
#pragma once

#include <cstddef>
#include <string_view>

// Writes `text`, in the console's output code page (the page reg.exe writes a
// redirected listing in), into `ansi` in the ANSI code page, the page in which
// CreateProcessA reads a command line; `length` gets the bytes written. False
// when a character has no exact form in the ANSI page or `capacity` is short.
bool ConsoleTextToAnsi(std::string_view text, char* ansi, std::size_t capacity,
                       std::size_t& length);
