#include "command_runner.h"

#include <cstring>
#include <string>

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

BoundedText<255> FindEnvironmentValue(const char* block, std::string_view name) {
  BoundedText<255> value;
  if (block == nullptr) return value;
  for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
    BoundedText<255> cut{std::string_view(entry)};
    std::string_view text = cut.View();
    std::size_t equals = text.find('=');
    std::string_view entryName = equals == std::string_view::npos ? "" : text.substr(0, equals);
    if (!entryName.empty() && NamesEqual(entryName, name)) {
      value.Assign(text.substr(equals + 1));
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
  if (command.find('\0') != std::string_view::npos) return {ERROR_INVALID_PARAMETER, 0};
  BoundedText<255> path = GetEnvironmentValue("COMSPEC");
  char application[256];
  std::memcpy(application, path.View().data(), path.Length());
  application[path.Length()] = '\0';
  // "-" stands in the program name's place; the interpreter skips it.
  std::string commandLine = "- ";
  commandLine += command;
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  std::memset(&process, 0, sizeof process);
  if (!CreateProcessA(application, commandLine.data(), nullptr, nullptr, FALSE,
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
