// Running one command text through the interpreter named by COMSPEC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bounded_text.h"
#include "win32.h"

// The longest command text the runner takes: room for the registry commands
// of any folder the tool can hold (the longest needs 515).
constexpr std::size_t kCommandCapacity = 1024;
using CommandText = BoundedText<kCommandCapacity>;

struct CommandResult {
  DWORD startError;        // 0 when the interpreter started, else GetLastError()
  std::int32_t exitCode;   // the interpreter's exit code, -1 when waiting failed
};

// True when the command did not run or ended with a non-zero exit code.
bool CommandFailed(const CommandResult& result);

// The value of variable `name` in the NAME=VALUE block `block` (a to z fold to
// A to Z, nothing else; entries cut at 255 characters first); empty if absent.
BoundedText<255> FindEnvironmentValue(const char* block, std::string_view name);

// The value of the process environment variable `name`, looked up afresh.
BoundedText<255> GetEnvironmentValue(std::string_view name);

// Runs `command` as "- " + command through COMSPEC's interpreter and returns
// once it has ended. A text longer than kCommandCapacity, or one holding a NUL
// byte, which would cut the command line short, is refused without running.
CommandResult RunCommand(std::string_view command);

// While `pathOnly`, the commands started have NoDefaultCurrentDirectoryInExePath
// set, under which cmd.exe of Vista and later looks for a program on PATH
// alone, not first in the current folder; earlier ones ignore it.
void SearchPathOnly(bool pathOnly);
