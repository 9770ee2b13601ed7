#include "installer_harness.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "wine_support.h"

namespace installer_test {
namespace {

constexpr const char* kEditionKey = "SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition";
constexpr const char* kVendorKey = "SOFTWARE\\Kessmoor";
constexpr DWORD kInstallerMilliseconds = 200000;

}  // namespace

const char* const kSourceKey =
    "SOFTWARE\\Quelbrook Media\\QM Games\\Ironholder Warfare The Silver Ledger";

std::string GameFile(const char* name) { return std::string(kGameFolder) + name; }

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

}  // namespace

void ExpectNothingOfThePass(const char* when, bool lockKept) {
  SCOPED_TRACE(when);
  EXPECT_EQ(wine_test::Exists(GameFile("_EF95.LCK")), lockKept);
  std::string text;
  EXPECT_EQ(QueryEditionKey(&text), std::nullopt) << text;
  for (const char* name : kPassFiles) {
    EXPECT_FALSE(wine_test::Exists(GameFile(name))) << name;
  }
}

std::string InBinDir(const std::string& name) {
  return "\"" + wine_test::BinDir() + "\\" + name + "\"";
}

TEST_P(InstallerRoundTrip, InstallsReadsBackAndUninstallsLeavingNothing) {
  const InstallerCase& form = GetParam();
  if (form.folderThere) {
    ASSERT_TRUE(wine_test::MakeRecordedFolder(kGameFolder));
  }
  if (form.recorded) wine_test::SetStringValue(kSourceKey, "ef_folder", kGameFolder, KEY_WOW64_32KEY);
  std::optional<wine_test::ListingToolFirst> listingTool;
  if (form.tool == RegistryTool::ListingTool) listingTool.emplace();
  std::optional<wine_test::ScopedVariable> comspec;
  if (form.comspec != nullptr) comspec.emplace("COMSPEC", form.comspec);

  EXPECT_EQ(RunInstaller(form.install, form.start), form.installExit);
  if (!form.log.empty()) {
    std::string log = ReadFile(form.log);
    for (const std::string& line : form.logTexts) {
      EXPECT_NE(log.find(line), std::string::npos) << line << " in:\n" << log;
    }
  }
  if (form.outcome == Outcome::Nothing || form.outcome == Outcome::LockOnly) {
    ExpectNothingOfThePass("after the install", form.outcome == Outcome::LockOnly);
    EXPECT_FALSE(KeyListed(kVendorKey));
    EXPECT_FALSE(wine_test::Exists(GameFile("setup.log")));
    return;
  }
  ExpectInstalled(form.outcome);

  EXPECT_EQ(RunInstaller(form.uninstall, Start::Ordinary), 0u);
  ExpectNothingOfThePass("after the uninstall");
  EXPECT_FALSE(KeyListed(kVendorKey));
}

void ExpectInstalled(Outcome outcome, const std::string& launcherFile) {
  std::string text;
  std::optional<std::map<std::string, std::string>> values = QueryEditionKey(&text);
  ASSERT_TRUE(values.has_value()) << "no key " << kEditionKey << " in the 32-bit view: " << text;
  std::map<std::string, std::string> expected = {
      {"FolderPath", std::string("REG_SZ ") + kGameFolder},
      {"InstallPath", std::string("REG_SZ ") + kGameFolder + "\\EF95.EXE"},
      {"ShardlineInstalled", "REG_DWORD 0x1"},
      {"VexwallInstalled", "REG_DWORD 0x1"}};
  if (outcome == Outcome::PassWithoutStrings) {
    expected.erase("FolderPath");
    expected.erase("InstallPath");
  }
  EXPECT_EQ(*values, expected) << text;
  BOOL wow64 = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow64);
  if (wow64) {
    EXPECT_NE(QueryWithWinesReg(kEditionKey, &text, 64), 0u) << "the 64-bit view holds " << text;
  }
  EXPECT_EQ(ReadFile(GameFile("_EF95.LCF")), launcherFile);
  EXPECT_EQ(ReadFile(GameFile("EF95.LCF")), launcherFile);
  bool byTheInstaller =
      outcome == Outcome::ByTheInstaller || outcome == Outcome::UnattendedByTheInstaller;
  EXPECT_EQ(wine_test::Exists(GameFile("_EF95.LCK")), !byTheInstaller);
  EXPECT_FALSE(wine_test::Exists(GameFile("tsl_temp.txt")));
  if (outcome == Outcome::UnattendedByTheInstaller) {
    EXPECT_FALSE(wine_test::Exists(GameFile("setup.log"))) << "the setup tool started";
  } else {
    EXPECT_TRUE(wine_test::WaitForLines(GameFile("setup.log"), 1, 20.0)) << "the setup tool never started";
    EXPECT_FALSE(wine_test::WaitForLines(GameFile("setup.log"), 2, 3.0)) << "the setup tool started twice";
  }
}

}  // namespace installer_test
