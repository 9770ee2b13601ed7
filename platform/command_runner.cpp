#include "command_runner.h"

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

bool HoldsNul(std::string_view text) {
  for (char c : text) {
    if (c == '\0') return true;
  }
  return false;
}

// "-" stands in the program name's place; the interpreter skips it.
using CommandLine = BoundedText<2 + kCommandCapacity + 1>;

}  // namespace

BoundedText<255> FindEnvironmentValue(const char* block, std::string_view name) {
  BoundedText<255> value;
  if (block == nullptr) return value;
  for (const char* entry = block; *entry != '\0';) {
    std::string_view whole(entry);
    entry += whole.size() + 1;
    BoundedText<255> cut(whole);
    std::string_view text = cut.View();
    std::size_t equals = 0;
    while (equals < text.size() && text[equals] != '=') ++equals;
    // No "=" gives an empty name, which never matches.
    if (equals == 0 || equals == text.size()) continue;
    if (NamesEqual(std::string_view(text.data(), equals), name)) {
      value.Assign(std::string_view(text.data() + equals + 1, text.size() - equals - 1));
      break;
    }
  }
  return value;
}

BoundedText<255> GetEnvironmentValue(std::string_view name) {
  LPCH block = GetEnvironmentStringsA();
  BoundedText<255> value = FindEnvironmentValue(block, name);
  if (block != nullptr) FreeEnvironmentStringsA(block);
  return value;
}

CommandResult RunCommand(std::string_view command) {
  if (command.size() > kCommandCapacity || HoldsNul(command)) return {ERROR_INVALID_PARAMETER, 0};
  BoundedText<256> application(GetEnvironmentValue("COMSPEC").View());
  application.Append('\0');
  CommandLine commandLine("- ");
  commandLine.Append(command);
  commandLine.Append('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // The class named, so that the commands never take on an idle or below-normal class of the tool.
  if (!CreateProcessA(application.View().data(), commandLine.Data(), nullptr, nullptr, FALSE,
                      NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process)) {
    return {GetLastError(), 0};
  }
  CloseHandle(process.hThread);
  std::int32_t exitCode = -1;
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_FAILED) {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    exitCode = static_cast<std::int32_t>(code);
  }
  CloseHandle(process.hProcess);
  return {0, exitCode};
}

bool CommandFailed(const CommandResult& result) {
  return result.startError != 0 || result.exitCode != 0;
}

void SearchPathOnly(bool pathOnly) {
  SetEnvironmentVariableA("NoDefaultCurrentDirectoryInExePath", pathOnly ? "1" : nullptr);
}
