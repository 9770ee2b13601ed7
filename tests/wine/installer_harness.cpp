#include "installer_harness.h"

#include <tlhelp32.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "wine_support.h"

namespace installer_test {

const char* const kSourceKey =
    "SOFTWARE\\Quelbrook Media\\QM Games\\Ironholder Warfare The Silver Ledger";

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::set<std::wstring> FolderNames(std::wstring folder) {
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.insert(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

namespace {

constexpr const char* kEditionKey = "SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition";
constexpr const char* kVendorKey = "SOFTWARE\\Kessmoor";
constexpr DWORD kInstallerMilliseconds = 200000;

// `text` in the ANSI code page, as the A functions take it (exact for ASCII).
std::string Ansi(const std::wstring& text) {
  char bytes[MAX_PATH * 2] = {};
  int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, bytes, sizeof bytes, nullptr, nullptr);
  return std::string(bytes, size > 0 ? static_cast<std::size_t>(size - 1) : 0);
}

// The folder `folder` names, without its trailing backslashes, split into
// its parent and its own name.
std::pair<std::wstring, std::wstring> ParentAndName(std::wstring folder) {
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  std::size_t cut = folder.rfind(L'\\');
  return {folder.substr(0, cut), folder.substr(cut + 1)};
}

// Whether a handover.exe runs anywhere in this prefix.
bool HandoverRuns() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32First(snapshot, &entry); more && !found;
       more = Process32Next(snapshot, &entry)) {
    found = lstrcmpiA(entry.szExeFile, "handover.exe") == 0;
  }
  CloseHandle(snapshot);
  return found;
}

// Another program holding the lock file of `folder` without sharing, from
// now for `milliseconds`, as a pass still running would: its process.
HANDLE HoldTheLock(const std::string& folder, DWORD milliseconds) {
  std::string lock = folder + "_EF95.LCK";
  CloseHandle(CreateFileA(lock.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  std::string ready = std::string(temp) + "lock-held";
  STARTUPINFOA startup{};
  HANDLE holder = wine_test::Start(
      wine_test::BinDir() + "\\hold_file.exe",
      "hold_file.exe \"" + lock + "\" " + std::to_string(milliseconds) + " " + ready,
      wine_test::BinDir(), startup);
  for (int i = 0; i < 200 && holder != nullptr && !wine_test::Exists(ready); ++i) Sleep(50);
  return wine_test::Exists(ready) ? holder : nullptr;
}

}  // namespace

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program of the system's folder is its own, the 64-bit one in a 64-bit
// prefix, as a shell's `wine` starts it.
DWORD RunInstaller(std::string commandLine, Start start) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  DWORD flags = 0;
  if (start == Start::Detached) {
    // As a service or launcher may start it: no console, no standard handles.
    flags = DETACHED_PROCESS;
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
      SetStdHandle(which, nullptr);
    }
  }
  PROCESS_INFORMATION process{};
  void* redirection = nullptr;
  bool redirected = Wow64DisableWow64FsRedirection(&redirection) != FALSE;
  BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags,
                                nullptr, wine_test::BinDir().c_str(), &startup, &process);
  DWORD error = GetLastError();
  if (redirected) Wow64RevertWow64FsRedirection(redirection);
  if (!started) return error;
  CloseHandle(process.hThread);
  return wine_test::WaitForExit(process.hProcess, kInstallerMilliseconds);
}

namespace {

// Wine's own reg.exe, whatever comes first on PATH: HKLM\`key` queried
// in the registry view `view` (32 or 64), its listing into `*listing`; its exit code.
DWORD QueryWithWinesReg(const std::string& key, std::string* listing, int view = 32) {
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  std::string program = std::string(system) + "\\reg.exe";
  // In the prefix's own temporary folder: the bin folder is every prefix's.
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  std::string file = std::string(temp) + "reg-query.txt";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE output = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOA startup{};
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = output;
  std::string query = "reg.exe query \"HKLM\\" + key + "\" /reg:" + std::to_string(view);
  HANDLE process = wine_test::Start(program, query, wine_test::BinDir(), startup, CREATE_NO_WINDOW);
  CloseHandle(output);
  DWORD code = process == nullptr ? GetLastError() : wine_test::WaitForExit(process, 30000);
  *listing = ReadFile(file);
  DeleteFileA(file.c_str());
  return code;
}

// The edition's key as Wine's reg.exe lists it in the 32-bit view: each
// value's type and data ("REG_SZ C:\\..."), or nullopt where there is no key;
// `*text` is the listing itself.
std::optional<std::map<std::string, std::string>> QueryEditionKey(std::string* text) {
  if (QueryWithWinesReg(kEditionKey, text) != 0) return std::nullopt;
  // "    NAME    TYPE    DATA", each line ended by CR LF.
  std::map<std::string, std::string> values;
  for (std::size_t at = 0; at < text->size();) {
    std::size_t end = std::min(text->find("\r\n", at), text->size());
    std::string line = text->substr(at, end - at);
    at = end + 2;
    std::size_t nameEnd = line.find("    ", 4);
    std::size_t typeEnd = nameEnd == std::string::npos ? nameEnd : line.find("    ", nameEnd + 4);
    if (line.rfind("    ", 0) != 0 || typeEnd == std::string::npos) continue;
    values[line.substr(4, nameEnd - 4)] =
        line.substr(nameEnd + 4, typeEnd - nameEnd - 4) + " " + line.substr(typeEnd + 4);
  }
  return values;
}

bool KeyListed(const std::string& key) {
  std::string text;
  return QueryWithWinesReg(key, &text) == 0;
}

const char* const kPassFiles[] = {"_EF95.LCF", "EF95.LCF", "_EF95.LCH", "tsl_temp.txt"};

// What the case makes before the install: the folders, the record, the
// volatile vendor's key, the install before the move; false where a step failed.
bool Arrange(const InstallerCase& form, const std::wstring& folder) {
  if (form.before == Before::MovedSinceAnInstall) {
    if (!wine_test::MakeRecordedFolder(kGameFolder)) return false;
    wine_test::SetUnicodeValue(kSourceKey, "ef_folder", Wide(kGameFolder));
    if (RunInstaller(form.install, form.start) != 0) return false;
  }
  if (form.folderThere && !wine_test::MakeRecordedFolder(folder)) return false;
  if (form.recorded) wine_test::SetUnicodeValue(kSourceKey, "ef_folder", folder);
  if (form.before == Before::KeyUnwritable) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kVendorKey, 0, nullptr, REG_OPTION_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(key);
  }
  return true;
}

}  // namespace

void ExpectNothingOfThePass(const std::string& folder, const char* when, bool lockKept) {
  SCOPED_TRACE(when);
  EXPECT_EQ(wine_test::Exists(folder + "_EF95.LCK"), lockKept);
  std::string text;
  EXPECT_EQ(QueryEditionKey(&text), std::nullopt) << text;
  for (const char* name : kPassFiles) {
    EXPECT_FALSE(wine_test::Exists(folder + name)) << name;
  }
}

std::string InBinDir(const std::string& name) {
  return "\"" + wine_test::BinDir() + "\\" + name + "\"";
}

TEST_P(InstallerRoundTrip, InstallsReadsBackAndUninstallsLeavingNothing) {
  const InstallerCase& form = GetParam();
  const std::wstring folder = form.folder.empty() ? Wide(kGameFolder) : form.folder;
  const std::string game = Ansi(folder);
  ASSERT_TRUE(Arrange(form, folder));
  std::optional<wine_test::ListingToolFirst> listingTool;
  if (form.tool == RegistryTool::ListingTool) listingTool.emplace();
  std::optional<wine_test::ScopedVariable> comspec;
  if (form.comspec != nullptr) comspec.emplace("COMSPEC", form.comspec);
  HANDLE holder = nullptr;
  if (form.lockHeldMs > 0) {
    holder = HoldTheLock(game, form.lockHeldMs);
    ASSERT_NE(holder, nullptr) << "the lock could not be held";
  }

  EXPECT_EQ(RunInstaller(form.install, form.start), form.installExit);
  EXPECT_FALSE(HandoverRuns()) << "a pass still runs after the installer ended";
  if (holder != nullptr) {
    EXPECT_EQ(wine_test::WaitForExit(holder, form.lockHeldMs + 30000), 0u);
  }
  // What such a pass would do once the lock is let go shows below.
  for (int i = 0; i < 600 && HandoverRuns(); ++i) Sleep(100);
  if (!form.log.empty()) {
    std::string log = ReadFile(form.log);
    for (const std::string& line : form.logTexts) {
      EXPECT_NE(log.find(line), std::string::npos) << line << " in:\n" << log;
    }
  }
  // Beside the game's folder, no other the install made (the one it was
  // given, a look-alike of the recorded one).
  auto [parent, name] = ParentAndName(folder);
  std::set<std::wstring> folders;
  if (form.folderThere || form.outcome != Outcome::Nothing) folders.insert(name);
  if (form.before == Before::MovedSinceAnInstall) folders.insert(ParentAndName(Wide(kGameFolder)).second);
  EXPECT_EQ(FolderNames(parent), folders) << "in " << wine_test::Utf8(parent);
  if (form.outcome == Outcome::Nothing || form.outcome == Outcome::LockOnly) {
    ExpectNothingOfThePass(game, "after the install", form.outcome == Outcome::LockOnly);
    EXPECT_FALSE(KeyListed(kVendorKey));
    EXPECT_FALSE(wine_test::Exists(game + "setup.log"));
    return;
  }
  ExpectInstalled(form.outcome, game);

  EXPECT_EQ(RunInstaller(form.uninstall, Start::Ordinary), 0u);
  ExpectNothingOfThePass(game, "after the uninstall");
  EXPECT_FALSE(KeyListed(kVendorKey));
}

void ExpectInstalled(Outcome outcome, const std::string& game, const std::string& launcherFile) {
  std::string text;
  std::optional<std::map<std::string, std::string>> values = QueryEditionKey(&text);
  if (outcome == Outcome::NoValues) {
    EXPECT_EQ(values, std::nullopt) << text;
  } else {
    ASSERT_TRUE(values.has_value()) << "no key " << kEditionKey << " in the 32-bit view: " << text;
    std::map<std::string, std::string> expected = {
        {"FolderPath", "REG_SZ " + game},
        {"InstallPath", "REG_SZ " + game + "\\EF95.EXE"},
        {"ShardlineInstalled", "REG_DWORD 0x1"},
        {"VexwallInstalled", "REG_DWORD 0x1"}};
    if (outcome == Outcome::PassWithoutStrings) {
      expected.erase("FolderPath");
      expected.erase("InstallPath");
    }
    EXPECT_EQ(*values, expected) << text;
  }
  BOOL wow64 = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow64);
  if (wow64) {
    EXPECT_NE(QueryWithWinesReg(kEditionKey, &text, 64), 0u) << "the 64-bit view holds " << text;
  }
  EXPECT_EQ(ReadFile(game + "_EF95.LCF"), launcherFile);
  EXPECT_EQ(ReadFile(game + "EF95.LCF"), launcherFile);
  bool byTheInstaller =
      outcome == Outcome::ByTheInstaller || outcome == Outcome::UnattendedByTheInstaller;
  EXPECT_EQ(wine_test::Exists(game + "_EF95.LCK"), !byTheInstaller);
  EXPECT_FALSE(wine_test::Exists(game + "tsl_temp.txt"));
  if (outcome == Outcome::UnattendedByTheInstaller) {
    EXPECT_FALSE(wine_test::Exists(game + "setup.log")) << "the setup tool started";
  } else {
    EXPECT_TRUE(wine_test::WaitForLines(game + "setup.log", 1, 20.0)) << "the setup tool never started";
    EXPECT_FALSE(wine_test::WaitForLines(game + "setup.log", 2, 3.0)) << "the setup tool started twice";
  }
}

}  // namespace installer_test
