// A registry tool that lists a queried value as the tool expects it (line 5,
// data from column 22: "", "! REG.EXE VERSION 3.0", "", the key, then four
// blanks, name, TAB, type, TAB, data), reading Wine's registry; "add" and
// every other verb go to Wine's own reg.exe with the command line unchanged.
// As reg.exe does, it reads the value as Unicode and writes the listing in the
// console's output code page, '?' for a character that page lacks. Built with
// REFUSE_ADD it refuses every add as reg.exe does without administrator
// rights under HKEY_LOCAL_MACHINE: "ERROR: Access is denied.", exit code 1.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kRoot = "HKEY_LOCAL_MACHINE\\";

std::wstring Wide(const std::string& text) {
  wchar_t wide[1024] = {};
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, 1023);
  return wide;
}

std::string InConsolePage(const wchar_t* text) {
  char bytes[2048] = {};
  WideCharToMultiByte(GetConsoleOutputCP(), 0, text, -1, bytes, sizeof bytes - 1, nullptr, nullptr);
  return bytes;
}

int Query(const std::string& keyPath, const std::string& name) {
  if (keyPath.compare(0, std::strlen(kRoot), kRoot) != 0) return 1;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str() + std::strlen(kRoot), 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    std::fputs("ERROR: The system was unable to find the specified registry key or value.\r\n",
               stderr);
    return 1;
  }
  wchar_t data[1024] = {};
  DWORD size = sizeof data - sizeof data[0];
  DWORD type = 0;
  LONG status = RegQueryValueExW(key, Wide(name).c_str(), nullptr, &type,
                                 reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) {
    std::fputs("ERROR: The system was unable to find the specified registry key or value.\r\n",
               stderr);
    return 1;
  }
  std::string shown = InConsolePage(data);
  const char* typeName = "REG_SZ";
  if (type == REG_DWORD) {
    DWORD number = 0;
    std::memcpy(&number, data, sizeof number);
    char digits[16];
    std::snprintf(digits, sizeof digits, "0x%lx", static_cast<unsigned long>(number));
    shown = digits;
    typeName = "REG_DWORD";
  }
  std::string listing = "\r\n! REG.EXE VERSION 3.0\r\n\r\n" + keyPath + "\r\n    " + name + "\t" +
                        typeName + "\t" + shown + "\r\n\r\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), listing.data(), static_cast<DWORD>(listing.size()),
            &written, nullptr);
  return written == listing.size() ? 0 : 1;
}

// Runs Wine's reg.exe with this program's command line after its first word.
int Forward() {
  std::string line = GetCommandLineA();
  bool quoted = false;
  std::size_t at = 0;
  for (; at < line.size(); ++at) {
    if (line[at] == '"') quoted = !quoted;
    if (line[at] == ' ' && !quoted) break;
  }
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  std::string program = std::string(system) + "\\reg.exe";
  std::string forwarded = "reg.exe" + line.substr(at);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program.c_str(), forwarded.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return 1;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && _stricmp(argv[1], "query") == 0 && _stricmp(argv[3], "/v") == 0) {
    return Query(argv[2], argv[4]);
  }
#ifdef REFUSE_ADD
  if (argc > 1 && _stricmp(argv[1], "add") == 0) {
    std::fputs("ERROR: Access is denied.\r\n", stderr);
    return 1;
  }
#endif
  return Forward();
}
