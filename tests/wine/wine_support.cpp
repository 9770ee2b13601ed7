#include "wine_support.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace wine_test {
namespace {

HANDLE OpenConsole(const char* name) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, OPEN_EXISTING, 0, nullptr);
}

// Starts and waits up to `milliseconds`; the handles in `startup` (when set) are inherited.
DWORD RunAndWait(const std::string& program, const std::string& commandLine,
                 const std::string& folder, STARTUPINFOA& startup,
                 DWORD milliseconds = INFINITE) {
  HANDLE process = Start(program, commandLine, folder, startup);
  return process == nullptr ? 0xFFFFFFFFu : WaitForExit(process, milliseconds);
}

}  // namespace

HANDLE Start(const std::string& program, std::string commandLine, const std::string& folder,
             STARTUPINFOA& startup, DWORD flags) {
  PROCESS_INFORMATION process{};
  startup.cb = sizeof startup;
  BOOL inherits = (startup.dwFlags & STARTF_USESTDHANDLES) != 0 ? TRUE : FALSE;
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, inherits, flags,
                      nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

DWORD WaitForExit(HANDLE process, DWORD milliseconds) {
  DWORD code = 0xFFFFFFFFu;
  if (WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process, &code);
  }
  CloseHandle(process);
  return code;
}

std::string BinDir() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string own = path;
  return own.substr(0, own.find_last_of('\\'));
}

std::string HandoverProgram() {
  char path[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableA("HANDOVER_EXE", path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(path) : BinDir() + "\\handover.exe";
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool MakeRecordedFolder(const std::wstring& folder) {
  for (std::size_t at = folder.find(L'\\', 3); at != std::wstring::npos; at = folder.find(L'\\', at + 1)) {
    CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryW(folder.c_str(), nullptr);
  DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeRecordedFolder(const std::string& folder) {
  wchar_t wide[MAX_PATH] = {};
  int units = MultiByteToWideChar(CP_ACP, 0, folder.data(), static_cast<int>(folder.size()), wide,
                                  MAX_PATH - 1);
  return units > 0 && MakeRecordedFolder(std::wstring(wide, static_cast<std::size_t>(units)));
}

bool WaitForLines(const std::string& path, std::size_t lines, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    std::ifstream in(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t count = 0;
    for (char c : text) count += c == '\n' ? 1 : 0;
    if (count >= lines) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

DWORD RunOnConsole(const std::string& program, const std::string& commandLine,
                   const std::string& folder, const std::string& outputFile, HANDLE given,
                   DWORD milliseconds) {
  HANDLE input = given != nullptr ? given : OpenConsole("CONIN$");
  HANDLE console = OpenConsole("CONOUT$");
  HANDLE output = console;
  if (!outputFile.empty()) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    output = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  STARTUPINFOA startup{};
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = console;
  DWORD code = RunAndWait(program, commandLine, folder, startup, milliseconds);
  if (given == nullptr) CloseHandle(input);
  if (output != console) CloseHandle(output);
  CloseHandle(console);
  return code;
}

HANDLE InputThatNeverComes() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  CreatePipe(&reader, &writer, &inherit, 0);
  // Not inherited, and never closed: no child can see the pipe's end.
  SetHandleInformation(writer, HANDLE_FLAG_INHERIT, 0);
  return reader;
}

std::string InterpreterOutput(const std::string& commandLine, const std::string& folder) {
  std::string file = folder + "\\interpreter-output.txt";
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  STARTUPINFOA startup{};
  RunAndWait(std::string(system) + "\\cmd.exe", "cmd /C " + commandLine + " >\"" + file + "\"",
             folder, startup);
  std::ifstream in(file, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  DeleteFileA(file.c_str());
  return text;
}

ScopedVariable::ScopedVariable(const std::string& name, const char* value) : name_(name) {
  std::vector<char> old(32768);
  SetLastError(ERROR_SUCCESS);
  DWORD length = GetEnvironmentVariableA(name.c_str(), old.data(), static_cast<DWORD>(old.size()));
  wasSet_ = length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
  saved_.assign(old.data(), length < old.size() ? length : 0);
  SetEnvironmentVariableA(name.c_str(), value);
}

ScopedVariable::~ScopedVariable() {
  SetEnvironmentVariableA(name_.c_str(), wasSet_ ? saved_.c_str() : nullptr);
}

namespace {

std::string PathWithTheListingToolFirst(bool refusing) {
  char path[32768] = {};
  GetEnvironmentVariableA("PATH", path, sizeof path);
  return BinDir() + (refusing ? "\\refusing-reg;" : "\\listing-reg;") + path;
}

}  // namespace

ListingToolFirst::ListingToolFirst(bool refusing)
    : ScopedVariable("PATH", PathWithTheListingToolFirst(refusing).c_str()) {}

void FillScreen(char character, WORD attribute, COORD cursor) {
  HANDLE console = OpenConsole("CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console, &info);
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterA(console, character, cells, {0, 0}, &done);
  FillConsoleOutputAttribute(console, attribute, cells, {0, 0}, &done);
  SetConsoleTextAttribute(console, attribute);
  SetConsoleCursorPosition(console, cursor);
  CloseHandle(console);
}

Screen ReadScreen() {
  HANDLE console = OpenConsole("CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console, &info);
  Screen screen;
  screen.cursor = info.dwCursorPosition;
  DWORD width = static_cast<DWORD>(info.dwSize.X);
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    std::string row(width, '?');
    std::vector<WORD> attributes(width, 0xFFFF);
    DWORD done = 0;
    ReadConsoleOutputCharacterA(console, row.data(), width, {0, y}, &done);
    ReadConsoleOutputAttribute(console, attributes.data(), width, {0, y}, &done);
    screen.rows.push_back(row);
    screen.attributes.push_back(attributes);
  }
  CloseHandle(console);
  return screen;
}

namespace {

// The key, made when it is missing, open for writing in `view`.
HKEY WritableKey(const std::string& key, REGSAM view) {
  HKEY handle = nullptr;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr,
                  &handle, nullptr);
  return handle;
}

}  // namespace

void SetStringValue(const std::string& key, const std::string& name, const std::string& data,
                    REGSAM view) {
  HKEY handle = WritableKey(key, view);
  RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>(data.size() + 1));
  RegCloseKey(handle);
}

void SetUnicodeValue(const std::string& key, const std::string& name, const std::wstring& data) {
  HKEY handle = WritableKey(key, 0);
  std::wstring wideName(name.begin(), name.end());
  RegSetValueExW(handle, wideName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
}

bool QueryValue(const std::string& key, const std::string& name, DWORD* type, std::string* data) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
    return false;
  }
  char bytes[1024] = {};
  DWORD size = sizeof bytes;
  LONG status = RegQueryValueExA(handle, name.c_str(), nullptr, type,
                                 reinterpret_cast<BYTE*>(bytes), &size);
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return false;
  data->assign(bytes, size);
  return true;
}

bool KeyExists(const std::string& key, REGSAM view) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | view, &handle) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(handle);
  return true;
}

void DeleteKey(const std::string& key) { RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str()); }

std::wstring RegeditExport(const std::string& key) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  std::string file = std::string(temp) + "regedit-export.reg";
  DeleteFileA(file.c_str());
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  STARTUPINFOA startup{};
  // In a 64-bit prefix Wine would start the 32-bit regedit.exe for this 32-bit
  // program, which sees the 32-bit view: without the redirection it's the 64-bit one.
  void* redirection = nullptr;
  bool redirected = Wow64DisableWow64FsRedirection(&redirection) != FALSE;
  RunAndWait(std::string(windows) + "\\regedit.exe",
             "regedit.exe /E \"" + file + "\" \"HKEY_LOCAL_MACHINE\\" + key + "\"", "C:\\", startup);
  if (redirected) Wow64RevertWow64FsRedirection(redirection);
  std::ifstream in(file, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  DeleteFileA(file.c_str());
  std::wstring text;
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
  }
  if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
  return text;
}

std::string Utf8(const std::wstring& text) {
  std::string bytes(text.size() * 3 + 1, '\0');
  int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                   bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return bytes;
}

}  // namespace wine_test
