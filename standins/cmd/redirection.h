// Pointing the interpreter's standard output where a command's redirection says.
#pragma once

#include "command_line.h"

// Opens the command's output target (created or truncated, appended to, or
// /dev/null) as standard output; reports a failure and returns false.
bool RedirectOutput(const ParsedCommand& command);
