// Running one command text through the interpreter named by COMSPEC.
#pragma once

#include <cstdint>
#include <string_view>

#include "bounded_text.h"
#include "win32.h"

struct CommandResult {
  DWORD startError;        // 0 when the interpreter started, else GetLastError()
  std::int32_t exitCode;   // the interpreter's exit code, -1 when waiting failed
};

// The value of variable `name` in the NAME=VALUE block `block` (a to z fold to
// A to Z, nothing else; entries cut at 255 characters first); empty if absent.
BoundedText<255> FindEnvironmentValue(const char* block, std::string_view name);

// The value of the process environment variable `name`, looked up afresh.
BoundedText<255> GetEnvironmentValue(std::string_view name);

// Runs `command` as "- " + command through COMSPEC's interpreter and returns
// once it has ended. Any length is taken whole; a text holding a NUL byte,
// which would cut the command line short, is refused without running.
CommandResult RunCommand(std::string_view command);
