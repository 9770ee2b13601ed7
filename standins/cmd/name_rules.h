// What the interpreter accepts as a file or program name and as a command word.
#pragma once

#include <string_view>

// Null when `name` is a plain name in the current folder; otherwise why it is not
// taken (paths, wildcards, quotes, delimiters, device names, a trailing period).
const char* NameProblem(std::string_view name);

// True when `word` names one of the interpreter's own commands, which are never
// looked for as outside programs.
bool IsInternalCommand(std::string_view word);
