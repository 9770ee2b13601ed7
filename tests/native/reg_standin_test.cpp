// The stand-in reg.exe run as a program: its listing, its adds, its refusals,
// its registry file, and adds racing on one file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "argv_pointers.h"
#include "e2e_support.h"

namespace {

const std::string kKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quelbrook Media\\QM Games\\Ironholder Warfare The Silver Ledger";

// What query prints for one value.
std::string Listing(const std::string& key, const std::string& name, const std::string& type,
                    const std::string& data) {
  return "\r\n! REG.EXE VERSION 3.0\r\n\r\n" + key + "\r\n    " + name + "\t" + type + "\t" + data +
         "\r\n\r\n";
}

// A scratch folder holding the registry file that HANDOVER_REGISTRY names.
// Both code pages are the same, so a listing shows the stored bytes as they are.
class RegTool : public testing::Test {
 protected:
  std::vector<std::string> Env(const std::string& pages = "1252:1252") const {
    std::vector<std::string> env = e2e::BaseEnv();
    env.push_back("HANDOVER_REGISTRY=" + Registry());
    env.push_back("HANDOVER_CODE_PAGES=" + pages);
    return env;
  }

  e2e::RunResult Reg(const std::vector<std::string>& args) const {
    return RegWith(args, Env());
  }

  e2e::RunResult RegWith(const std::vector<std::string>& args,
                         const std::vector<std::string>& env) const {
    std::vector<std::string> argv = {e2e::BinPath("reg.exe")};
    argv.insert(argv.end(), args.begin(), args.end());
    e2e::RunOptions options;
    options.cwd = folder.Path();
    options.env = env;
    return e2e::Run(argv, options);
  }

  // Adds a string value with /f; the add must succeed.
  void AddString(const std::string& key, const std::string& name, const std::string& data) const {
    e2e::RunResult added = Reg({"add", key, "/v", name, "/t", "REG_SZ", "/d", data, "/f"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    ASSERT_EQ(added.err, "");
  }

  std::string Registry() const { return folder.File("registry.reg"); }
  std::string RegistryText() const { return e2e::ReadFileBytes(Registry()); }

  e2e::ScratchDir folder;
};

// A refusal: one "reg.exe: " line on standard error, nothing on standard output.
void ExpectRefused(const e2e::RunResult& result, const std::string& mentions) {
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("reg.exe: ", 0), 0u) << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  EXPECT_NE(result.err.find(mentions), std::string::npos) << result.err;
}

TEST_F(RegTool, QueryListsTheValueWithItsDataAtLineFiveColumnTwentyTwo) {
  AddString(kKey, "ef_folder", "C:\\Games\\Ironholder");
  e2e::RunResult query = Reg({"query", kKey, "/v", "ef_folder"});
  EXPECT_EQ(query.exitCode, 0);
  EXPECT_EQ(query.err, "");
  EXPECT_EQ(query.out, "\r\n"
                       "! REG.EXE VERSION 3.0\r\n"
                       "\r\n" +
                           kKey + "\r\n" +
                           "    ef_folder\tREG_SZ\tC:\\Games\\Ironholder\r\n"
                           "\r\n");
  std::size_t line5 = 0;
  for (int line = 1; line < 5; ++line) line5 = query.out.find("\r\n", line5) + 2;
  EXPECT_EQ(query.out.substr(line5 + 21, 19), "C:\\Games\\Ironholder");
}

// As reg.exe, the listing is in the console's output code page (OEM), the
// stored data in the ANSI one (1252): "\xDC" is U+00DC, 0x9A in page 437 and
// in 850; page 437 has no A with tilde (0xC7 in 850), neither has the euro sign.
TEST_F(RegTool, QueryListsTheDataInTheConsolesCodePage) {
  AddString(kKey, "v", "C:\\\xDC" "bung \xC3 \x80");
  struct PageCase {
    const char* pages;
    std::string listed;
  };
  for (const PageCase& c : {PageCase{"437:1252", "C:\\\x9A" "bung ? ?"},
                            PageCase{"850:1252", "C:\\\x9A" "bung \xC7 ?"},
                            PageCase{"1252:1252", "C:\\\xDC" "bung \xC3 \x80"}}) {
    e2e::RunResult query = RegWith({"query", kKey, "/v", "v"}, Env(c.pages));
    EXPECT_EQ(query.out, Listing(kKey, "v", "REG_SZ", c.listed)) << c.pages;
  }
}

TEST_F(RegTool, QueryListsDwordsInLowerCaseHex) {
  ASSERT_EQ(Reg({"add", kKey, "/v", "n", "/t", "REG_DWORD", "/d", "0xABCDEF", "/f"}).exitCode, 0);
  EXPECT_EQ(Reg({"query", kKey, "/v", "n"}).out, Listing(kKey, "n", "REG_DWORD", "0xabcdef"));
}

struct MissingCase {
  const char* what;
  std::vector<std::string> query;
  const char* mentions;
};

TEST_F(RegTool, QueryOfAMissingKeyOrValueIsAnErrorLineOnly) {
  AddString(kKey, "ef_folder", "C:\\x");
  const std::vector<MissingCase> cases = {
      {"missing value", {"query", kKey, "/v", "other"}, "other"},
      {"missing key", {"query", kKey + "\\Sub", "/v", "ef_folder"}, "Sub"},
      {"a parent key holds no such value", {"query", "HKLM\\SOFTWARE", "/v", "ef_folder"},
       "ef_folder"},
      {"prefix of the value name", {"query", kKey, "/v", "ef_folde"}, "ef_folde"},
      {"prefix of the key name", {"query", kKey.substr(0, kKey.size() - 1), "/v", "ef_folder"},
       "Ledge"},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(Reg(c.query), c.mentions);
  }
}

TEST_F(RegTool, QueryWithoutARegistryFileFindsNothingAndCreatesNothing) {
  e2e::RunResult query = Reg({"query", kKey, "/v", "ef_folder"});
  ExpectRefused(query, "was not found");
  std::vector<std::string> env = e2e::BaseEnv();
  env.push_back("HANDOVER_REGISTRY=" + folder.File("no/such/folder/registry.reg"));
  ExpectRefused(RegWith({"query", kKey, "/v", "ef_folder"}, env), "was not found");
  EXPECT_FALSE(e2e::Exists(Registry()));
  EXPECT_FALSE(e2e::Exists(folder.File("no")));
}

TEST_F(RegTool, AddCreatesTheFileItsFolderAndEveryKeyOnThePath) {
  std::vector<std::string> env = e2e::BaseEnv();
  std::string file = folder.File("deep/er/registry.reg");
  env.push_back("HANDOVER_REGISTRY=" + file);
  e2e::RunResult added = RegWith(
      {"add", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition", "/v",
       "ShardlineInstalled", "/t", "REG_DWORD", "/d", "0x1", "/f"},
      env);
  ASSERT_EQ(added.exitCode, 0) << added.err;
  EXPECT_EQ(added.out, "");
  EXPECT_EQ(e2e::ReadFileBytes(file),
            "REGEDIT4\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kessmoor]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition]\n"
            "\"ShardlineInstalled\"=dword:00000001\n"
            "\n");
  EXPECT_FALSE(e2e::Exists(file + ".new"));
}

TEST_F(RegTool, AddOverwritesAValueAndItsType) {
  AddString(kKey, "v", "first");
  AddString(kKey, "v", "second");
  EXPECT_EQ(Reg({"query", kKey, "/v", "v"}).out, Listing(kKey, "v", "REG_SZ", "second"));
  ASSERT_EQ(Reg({"add", kKey, "/v", "v", "/t", "REG_DWORD", "/d", "7", "/f"}).exitCode, 0);
  EXPECT_EQ(Reg({"query", kKey, "/v", "v"}).out, Listing(kKey, "v", "REG_DWORD", "0x7"));
  AddString(kKey, "v", "third");
  EXPECT_EQ(Reg({"query", kKey, "/v", "v"}).out, Listing(kKey, "v", "REG_SZ", "third"));
}

TEST_F(RegTool, NamesVerbsAndSwitchesIgnoreCaseAndKeepTheirFirstSpelling) {
  AddString("HKLM\\Software\\Vendor", "FolderPath", "one");
  e2e::RunResult again = Reg({"ADD", "hkey_local_machine\\SOFTWARE\\vendor", "/V", "folderpath",
                              "/T", "reg_sz", "/D", "two", "/F"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(RegistryText(),
            "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n\n[HKEY_LOCAL_MACHINE\\Software\\Vendor]\n"
            "\"FolderPath\"=\"two\"\n\n");
  EXPECT_EQ(Reg({"Query", "HKLM\\SOFTWARE\\VENDOR", "/v", "FOLDERPATH"}).out,
            Listing("HKEY_LOCAL_MACHINE\\Software\\Vendor", "FolderPath", "REG_SZ", "two"));
}

struct DwordCase {
  std::string given;
  std::string listed;  // empty: refused
};

TEST_F(RegTool, DwordDataIsDecimalOrHexAndThirtyTwoBits) {
  const std::vector<DwordCase> cases = {
      {"0x1", "0x1"},          {"1", "0x1"},
      {"0", "0x0"},            {"007", "0x7"},
      {"0X1A", "0x1a"},        {"0x00000010", "0x10"},
      {"4294967295", "0xffffffff"}, {"0xFFFFFFFF", "0xffffffff"},
      {"", ""},                {"4294967296", ""},
      {"0x100000000", ""},     {"-1", ""},
      {"+1", ""},              {"0x", ""},
      {"0x-1", ""},            {"0x+1", ""},
      {" 1", ""},              {"1 ", ""},
      {"1.0", ""},             {"0x1g", ""},
      {"ten", ""},             {"0b1", ""},
      {"1e3", ""},             {"x1", ""},
  };
  for (const DwordCase& c : cases) {
    SCOPED_TRACE("/d \"" + c.given + "\"");
    std::string before = RegistryText();
    e2e::RunResult added = Reg({"add", kKey, "/v", "n", "/t", "REG_DWORD", "/d", c.given, "/f"});
    if (c.listed.empty()) {
      ExpectRefused(added, "REG_DWORD");
      EXPECT_EQ(RegistryText(), before);
      continue;
    }
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(Reg({"query", kKey, "/v", "n"}).out, Listing(kKey, "n", "REG_DWORD", c.listed));
  }
}

TEST_F(RegTool, WithoutForceANewValueIsAddedAndAnExistingOneIsLeftAlone) {
  e2e::RunResult fresh = Reg({"add", kKey, "/v", "v", "/t", "REG_SZ", "/d", "first"});
  ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
  std::string before = RegistryText();
  ExpectRefused(Reg({"add", kKey, "/v", "V", "/t", "REG_SZ", "/d", "second"}), "/f");
  ExpectRefused(Reg({"add", kKey, "/v", "v", "/t", "REG_DWORD", "/d", "1"}), "/f");
  EXPECT_EQ(RegistryText(), before);
}

// Data that must reach the file and come back through query byte for byte.
const std::vector<std::string> kAwkwardData = {
    "C:\\Program Files\\Ironholder  ",
    "  leading blanks",
    "a\tb\t",
    "C:\\Games\\",
    "C:\\Games\\\\",
    "\\",
    "\\\\server\\share",
    "say \"hi\"",
    "\"",
    "\\\"",
    "100%",
    "%PATH%",
    "caf\xe9 \xff\x80\xa0",
    "a\r\nb",
    "\r",
    "\n",
    "line\n",
    "\x01\x1a\x1b\x7f",
    "[HKEY_LOCAL_MACHINE\\X]",
    "\"v\"=dword:00000001",
    "REGEDIT4",
    "",
    std::string(1000, 'x') + "\\",
};

TEST_F(RegTool, StringDataComesBackExactlyAfterEveryRewrite) {
  for (std::size_t i = 0; i < kAwkwardData.size(); ++i) {
    AddString(kKey, "v" + std::to_string(i), kAwkwardData[i]);
  }
  AddString(kKey, "v0", kAwkwardData[0]);  // read and write everything once more
  for (std::size_t i = 0; i < kAwkwardData.size(); ++i) {
    std::string name = "v" + std::to_string(i);
    e2e::RunResult query = Reg({"query", kKey, "/v", name});
    EXPECT_EQ(query.exitCode, 0) << i;
    EXPECT_EQ(query.out, Listing(kKey, name, "REG_SZ", kAwkwardData[i])) << i;
  }
}

TEST_F(RegTool, StringsTheQuotesCannotCarryAreWrittenAsHexBytes) {
  AddString(kKey, "quoted", "C:\\a \"b\"\t%c%\xe9");
  AddString(kKey, "lines", "a\r\nb");
  std::string text = RegistryText();
  EXPECT_NE(text.find("\n\"quoted\"=\"C:\\\\a \\\"b\\\"\t%c%\xe9\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\"lines\"=hex(1):61,0d,0a,62,00\n"), std::string::npos) << text;
}

struct BadFile {
  const char* what;
  std::string text;
  const char* line;
};

TEST_F(RegTool, AnUnreadableRegistryIsNamedWithItsLineAndLeftUntouched) {
  const std::string head = "REGEDIT4\n\n[" + kKey + "]\n";
  const std::vector<BadFile> cases = {
      {"another header", "Windows Registry Editor Version 5.00\r\n\r\n", "line 1:"},
      {"an unclosed string", head + "\"ef_folder\"=\"C:\\\\x\n", "line 4:"},
      {"a cut-off hex list", head + "\"a\"=\"b\"\n\"v\"=hex(1):41,\\\n", "line 5:"},
      {"a value outside any key", "REGEDIT4\n\n\"v\"=\"x\"\n", "line 3:"},
      {"binary junk", std::string("REGEDIT4\n\n\0\xff\n", 13), "line 3:"},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::WriteFileBytes(Registry(), c.text);
    e2e::RunResult added = Reg({"add", kKey, "/v", "ef_folder", "/t", "REG_SZ", "/d", "x", "/f"});
    ExpectRefused(added, Registry() + " " + c.line);
    ExpectRefused(Reg({"query", kKey, "/v", "ef_folder"}), Registry() + " " + c.line);
    EXPECT_EQ(RegistryText(), c.text);
    EXPECT_FALSE(e2e::Exists(Registry() + ".new"));
  }
}

// As reg.exe without administrator rights under HKEY_LOCAL_MACHINE: an add to
// a registry file the user may not write, or may not make in its folder, is
// refused with Windows' own line and exit code 1, and changes nothing; query
// still reads. Run as nobody where we are root, so that permissions bind.
TEST_F(RegTool, ARegistryTheUserMayNotWriteIsAccessDenied) {
  chmod(folder.Path().c_str(), 0777);
  AddString(kKey, "ef_folder", "C:\\x");
  const std::string text = RegistryText();
  for (bool fileThere : {true, false}) {
    SCOPED_TRACE(fileThere ? "a read-only registry file" : "no file, a read-only folder");
    if (!fileThere) std::filesystem::remove(Registry());
    chmod(Registry().c_str(), 0444);
    chmod(folder.Path().c_str(), fileThere ? 0777 : 0555);
    std::vector<std::string> argv = e2e::Unprivileged(e2e::BinPath("reg.exe"));
    for (const char* arg : {"add", kKey.c_str(), "/v", "ef_folder", "/d", "y", "/f"}) {
      argv.push_back(arg);
    }
    e2e::RunOptions options;
    options.cwd = folder.Path();
    options.env = Env();
    e2e::RunResult added = e2e::Run(argv, options);
    EXPECT_EQ(added.exitCode, 1);
    EXPECT_EQ(added.out, "");
    EXPECT_EQ(added.err, "ERROR: Access is denied.\n");
    EXPECT_EQ(e2e::Exists(Registry()), fileThere);
    EXPECT_FALSE(e2e::Exists(Registry() + ".new"));
    if (fileThere) {
      EXPECT_EQ(RegistryText(), text);
      EXPECT_EQ(Reg({"query", kKey, "/v", "ef_folder"}).out,
                Listing(kKey, "ef_folder", "REG_SZ", "C:\\x"));
    }
  }
  chmod(folder.Path().c_str(), 0755);
}

TEST_F(RegTool, ALeftoverNewFileFromAnInterruptedAddChangesNothing) {
  AddString(kKey, "ef_folder", "C:\\x");
  e2e::WriteFileBytes(Registry() + ".new", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Half");
  EXPECT_EQ(Reg({"query", kKey, "/v", "ef_folder"}).out,
            Listing(kKey, "ef_folder", "REG_SZ", "C:\\x"));
  AddString(kKey, "other", "y");
  EXPECT_EQ(Reg({"query", kKey, "/v", "ef_folder"}).out,
            Listing(kKey, "ef_folder", "REG_SZ", "C:\\x"));
  EXPECT_FALSE(e2e::Exists(Registry() + ".new"));
}

struct CommandLineCase {
  std::vector<std::string> args;
  const char* mentions;
};

TEST_F(RegTool, CommandLinesItCannotCarryOutAreRefusedAndWriteNothing) {
  const std::vector<CommandLineCase> cases = {
      {{}, "no operation"},
      {{"delete", kKey, "/v", "x", "/f"}, "delete"},
      {{"query"}, "key"},
      {{"query", kKey}, "/v"},
      {{"query", kKey, "/v"}, "/v"},
      {{"query", kKey, "/v", "a", "/v", "b"}, "twice"},
      {{"query", kKey, "/v", "a", "/s"}, "/s"},
      {{"add"}, "key"},
      {{"add", kKey, "/d", "x", "/f"}, "/v"},
      {{"add", kKey, "/v", "x", "/t", "REG_EXPAND_SZ", "/d", "x", "/f"}, "REG_EXPAND_SZ"},
      {{"add", kKey, "/v", "x", "/t", "REG_SZ", "/d", "x", "/f", "extra"}, "extra"},
      {{"add", kKey, "/v", "x", "/d"}, "/d"},
      {{"add", kKey, "/v", "x\ny", "/d", "z", "/f"}, "control"},
      {{"add", "HKEY_CURRENT_USER\\SOFTWARE\\X", "/v", "x", "/d", "y", "/f"}, "HKEY_CURRENT_USER"},
      {{"add", "SOFTWARE\\X", "/v", "x", "/d", "y", "/f"}, "HKEY_LOCAL_MACHINE"},
      {{"add", "HKLM\\SOFTWARE\\\\X", "/v", "x", "/d", "y", "/f"}, "empty"},
      {{"add", "HKLM\\SOFTWARE\\X\\", "/v", "x", "/d", "y", "/f"}, "empty"},
  };
  for (const CommandLineCase& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " [" + arg + "]";
    SCOPED_TRACE(shown);
    ExpectRefused(Reg(c.args), c.mentions);
    EXPECT_FALSE(e2e::Exists(Registry()));
  }
}

struct DefaultPathCase {
  const char* what;
  std::vector<std::string> env;  // besides PATH
  const char* file;              // where the registry lands, inside the scratch folder
};

TEST_F(RegTool, WithoutHandoverRegistryTheFileLivesInTheUserDataFolder) {
  const std::string home = folder.File("home");
  const std::vector<DefaultPathCase> cases = {
      {"HOME only", {"HOME=" + home}, "home/.local/share/handover/registry.reg"},
      {"an empty HANDOVER_REGISTRY", {"HOME=" + home, "HANDOVER_REGISTRY="},
       "home/.local/share/handover/registry.reg"},
      {"XDG_DATA_HOME", {"HOME=" + home, "XDG_DATA_HOME=" + folder.File("xdg")},
       "xdg/handover/registry.reg"},
      {"a relative XDG_DATA_HOME is ignored", {"HOME=" + home, "XDG_DATA_HOME=xdg-rel"},
       "home/.local/share/handover/registry.reg"},
      {"HANDOVER_REGISTRY wins", {"HOME=" + home, "HANDOVER_REGISTRY=named.reg"}, "named.reg"},
  };
  for (const DefaultPathCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    env.insert(env.end(), c.env.begin(), c.env.end());
    e2e::RunResult added = RegWith({"add", kKey, "/v", "v", "/d", c.what, "/f"}, env);
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_NE(e2e::ReadFileBytes(folder.File(c.file)).find(c.what), std::string::npos);
    EXPECT_EQ(RegWith({"query", kKey, "/v", "v"}, env).out, Listing(kKey, "v", "REG_SZ", c.what));
    std::filesystem::remove_all(folder.File(c.file));
  }
  ExpectRefused(RegWith({"add", kKey, "/v", "v", "/d", "x", "/f"}, {"PATH=/usr/bin:/bin"}),
                "HANDOVER_REGISTRY");
}

// How a started reg.exe is set up before it runs.
struct StartSetup {
  std::string out;                    // standard output goes into this file, when set
  std::string err;                    // standard error goes into this file, when set
  rlim_t fileLimit = RLIM_INFINITY;   // the most bytes a file it writes may reach
  bool survive = false;               // SIGXFSZ ignored: a write past the limit fails instead
};

bool Redirect(const std::string& file, int fd) {
  if (file.empty()) return true;
  int opened = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  return opened >= 0 && dup2(opened, fd) >= 0;
}

// Starts reg.exe with `args` and exactly `env`, set up as `setup` says; does not wait.
pid_t StartReg(const std::vector<std::string>& args, std::vector<std::string> env,
               const StartSetup& setup) {
  std::vector<std::string> argv = {e2e::BinPath("reg.exe")};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp = ArgvPointers(argv);
  std::vector<char*> envp = ArgvPointers(env);
  pid_t pid = fork();
  if (pid != 0) return pid;
  struct rlimit cap = {setup.fileLimit, setup.fileLimit};
  if (!Redirect(setup.out, 1) || !Redirect(setup.err, 2) || setrlimit(RLIMIT_FSIZE, &cap) != 0) {
    _exit(126);
  }
  if (setup.survive && signal(SIGXFSZ, SIG_IGN) == SIG_ERR) _exit(126);
  execve(argp[0], argp.data(), envp.data());
  _exit(127);
}

int WaitExitCode(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(RegTool, RacingAddsLoseNothingAndReadersAlwaysSeeAWholeFile) {
  constexpr int kWriters = 24;
  AddString(kKey, "ef_folder", "C:\\Games\\Iron");
  std::vector<pid_t> writers;
  std::vector<pid_t> readers;
  for (int i = 0; i < kWriters; ++i) {
    std::string n = std::to_string(i);
    writers.push_back(StartReg({"add", kKey + "\\W" + std::to_string(i % 3), "/v", "v" + n, "/t",
                                "REG_SZ", "/d", "data " + n + "\r\n\"\\", "/f"},
                               Env(), StartSetup()));
    readers.push_back(StartReg({"query", kKey, "/v", "ef_folder"}, Env(), StartSetup{folder.File("q" + n), "", RLIM_INFINITY, false}));
  }
  for (pid_t pid : writers) EXPECT_EQ(WaitExitCode(pid), 0);
  for (pid_t pid : readers) EXPECT_EQ(WaitExitCode(pid), 0);
  for (int i = 0; i < kWriters; ++i) {
    std::string n = std::to_string(i);
    EXPECT_EQ(e2e::ReadFileBytes(folder.File("q" + n)),
              Listing(kKey, "ef_folder", "REG_SZ", "C:\\Games\\Iron"));
    std::string key = kKey + "\\W" + std::to_string(i % 3);
    EXPECT_EQ(Reg({"query", key, "/v", "v" + n}).out,
              Listing(key, "v" + n, "REG_SZ", "data " + n + "\r\n\"\\"));
  }
}

// A full disk, as reg.exe sees it: no file it writes may pass 1000 bytes.
// SIGXFSZ kills it there, unless `survive`, when the write fails instead.
int RunOnAFullDisk(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   bool survive, const std::string& errFile) {
  return WaitExitCode(StartReg(args, env, StartSetup{"", errFile, 1000, survive}));
}

TEST_F(RegTool, AnAddCutOffWhileWritingLeavesTheRegistryWhole) {
  AddString(kKey, "ef_folder", std::string(3000, 'a'));
  const std::string before = RegistryText();
  const std::vector<std::string> add = {"add", kKey, "/v", "other", "/d", "b", "/f"};
  const std::string err = folder.File("err.txt");
  EXPECT_EQ(RunOnAFullDisk(add, Env(), false, err), 128 + SIGXFSZ);
  EXPECT_EQ(RegistryText(), before);
  EXPECT_EQ(RunOnAFullDisk(add, Env(), true, err), 1);
  EXPECT_EQ(RegistryText(), before);
  EXPECT_NE(e2e::ReadFileBytes(err).find("reg.exe: cannot write " + Registry() + ".new"),
            std::string::npos)
      << e2e::ReadFileBytes(err);
  EXPECT_FALSE(e2e::Exists(Registry() + ".new"));
  EXPECT_EQ(Reg({"query", kKey, "/v", "ef_folder"}).out,
            Listing(kKey, "ef_folder", "REG_SZ", std::string(3000, 'a')));
}

}  // namespace
