// Splitting a Windows command line into the arguments a program sees.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits `ansiLine`, in the ANSI code page, by the Windows rules, read in
// Unicode as Windows reads it (the trail byte 0x5C of a double-byte letter is
// no backslash there), each argument turned back into the ANSI page: blanks
// and tabs separate arguments and double quotes group them; a run of 2n
// backslashes before a double quote gives n backslashes and the quote groups,
// 2n+1 give n backslashes and a literal quote; any other backslash is taken as
// it is. An unclosed group runs to the end.
std::vector<std::string> SplitWindowsArgs(std::string_view ansiLine);
