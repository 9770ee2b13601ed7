// The stand-in reg.exe's command line, its verbs, and its messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A switch a verb takes: "/v NAME" takes a value, "/f" does not.
struct SwitchSpec {
  std::string_view name;
  bool takesValue;
};

// What the command line gave for one SwitchSpec.
struct GivenSwitch {
  bool given = false;
  std::string value;
};

// Reads a verb's command line: args[1] the key path, made canonical in
// `keyPath`, then switches of `specs` (names compared without case), given[i]
// answering specs[i]. False, with `problem` set, for a missing or refused key
// path, or an unknown or repeated switch or one that lacks its value.
bool ReadVerbArgs(const std::vector<std::string>& args, const std::vector<SwitchSpec>& specs,
                  std::string& keyPath, std::vector<GivenSwitch>& given, std::string& problem);

// Writes "reg.exe: <problem>" as one line on standard error, kAccessDenied as
// Windows' reg.exe writes it, without the prefix; returns the exit code 1.
int ReportProblem(std::string_view problem);

// The verbs; args[0] is the verb itself. Each returns the exit code.
int RunQuery(const std::vector<std::string>& args);
int RunAdd(const std::vector<std::string>& args);
