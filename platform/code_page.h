// Text from the console's code page into the one command lines are read in.
#pragma once

#include <cstddef>
#include <string_view>

#include "win32.h"

// Writes `text`, in the console's output code page (the page reg.exe writes a
// redirected listing in), into `ansi` in the ANSI code page, the page in which
// CreateProcessA reads a command line; `length` gets the bytes written. False
// when a character has no exact form in the ANSI page or `capacity` is short.
bool ConsoleTextToAnsi(std::string_view text, char* ansi, std::size_t capacity,
                       std::size_t& length);

// The bytes of the letter that starts with `byte` in the code page `page`: 2
// for a lead byte of a double-byte page, else 1.
std::size_t LetterSize(char byte, UINT page);

// The letters of `text` in the code page `page`.
std::size_t LetterCount(std::string_view text, UINT page);
