// Whole passes over bad input and faults, with the stand-in interpreter and
// registry tool: what the user gets, the exit code, and that nothing is lost
// (the registry file and the launcher files are whole and as expected).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "dos_attributes_or_skip.h"
#include "e2e_support.h"
#include "launcher_file.h"
#include "recording.h"
#include "registry.h"
#include "registry_text.h"
#include "vt_screen.h"
#include "win32.h"

namespace {

const std::string kSourceKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quelbrook Media\\QM Games\\Ironholder Warfare The Silver Ledger";
const std::string kEditionKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition";

const std::string kRecordedFolder = "C:\\Games\\Ironholder";
const std::string kOldFolder = "D:\\Old";
const std::string kSeed = "REGEDIT4\n\n[" + kSourceKey + "]\n\"ef_folder\"=\"C:\\\\Games\\\\Ironholder\"\n\n[" +
                          kEditionKey + "]\n\"FolderPath\"=\"D:\\\\Old\"\n\"ShardlineInstalled\"=dword:00000000\n";

// `text`, `times` over.
std::string Repeated(const std::string& text, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) all += text;
  return all;
}

// A listing with `line5` as its fifth line, ended by CR LF like the rest.
std::string Listing(const std::string& line5) {
  return "\r\n! REG.EXE VERSION 3.0\r\n\r\n" + kSourceKey + "\r\n" + line5 + "\r\n\r\n";
}

std::string ValueLine(const std::string& data) { return "    ef_folder\tREG_SZ\t" + data; }

// The tool's own texts as it writes them: lines of at most 79 characters,
// joined by CR LF where a text takes two.
const std::string kNoFolderLine =
    "The other product's key gave no folder on line 5 of reg.exe's listing:\r\n"
    "FolderPath and InstallPath were not written";
const std::string kRefusedLine =
    "The folder on line 5 of reg.exe's listing holds a character that can't be\r\n"
    "passed on: FolderPath and InstallPath were not written";
const std::string kCutLine =
    "The folder the other product recorded is too long to be read from reg.exe's\r\n"
    "listing: FolderPath and InstallPath were not written";
const std::string kNotThereLine =
    "The folder on line 5 of reg.exe's listing isn't there on this computer:\r\n"
    "FolderPath and InstallPath were not written";
const std::string kLiveCopyKeptLine =
    "EF95.LCF could not be deleted (read-only or in use), so it was not replaced";
// Followed by the launcher name that a folder has.
const std::string kLiveCopyFolderLine =
    "The live copy EF95.LCF was not replaced: there is a folder named ";
const std::string kLeftoverLine =
    "tsl_temp.txt is left from an earlier run and can't be replaced: delete it";
const std::string kValuesNotWrittenLine =
    "The edition's values under HKEY_LOCAL_MACHINE could not all be written, most\r\n"
    "likely for want of administrator rights: run handover as an administrator";
const std::string kMasterNotMadeLine = "The master launcher file _EF95.LCF could not be made";
const std::string kLiveCopyNotMadeLine = "The live launcher file EF95.LCF could not be made";
const std::string kSetupNotStartedLine = "The setup tool KNXSETUP.EXE could not be started";
const std::string kNetworkFolderLine =
    "This is a network folder, where cmd.exe can't run commands:\r\n"
    "run handover from a folder with a drive letter";

// A scratch folder with the setup tool in place, and a registry file (in a
// folder of its own) seeded with the recorded folder, which is there, and old
// edition values.
class WhatHappens : public testing::Test {
 protected:
  void SetUp() override {
    e2e::MakeRecordedFolder(kRecordedFolder);
    e2e::InstallProgram(e2e::BinPath("fake_setup"), folder.Path(), "KNXSETUP.EXE");
    chmod(folder.File("KNXSETUP.EXE").c_str(), 0755);
    e2e::WriteFileBytes(Registry(), kSeed);
  }

  std::string Registry() const { return registryFolder.File("registry.reg"); }

  // An empty `comspec` leaves COMSPEC out. A pass still running after 30 s
  // waits on something (a question no one answers) and is killed.
  e2e::RunOptions Options(const std::string& comspec = e2e::BinPath("cmd")) const {
    e2e::RunOptions options = e2e::PassOptions(folder.Path(), comspec, Registry());
    options.killAfterSeconds = 30;
    return options;
  }

  e2e::RunResult Pass(const e2e::RunOptions& options,
                      const std::vector<std::string>& argv = {e2e::BinPath("handover")}) {
    return e2e::Run(argv, options);
  }

  // The data of an edition value in the registry file: the text of a string,
  // the number of a DWORD in decimal.
  std::string Edition(const std::string& name) const {
    RegistryParse parsed = ParseRegistryText(e2e::ReadFileBytes(Registry()));
    if (!parsed.ok) return "(unreadable: " + parsed.problem + ")";
    const RegistryKey* key = FindKey(parsed.registry, kEditionKey);
    const RegistryValue* value = key == nullptr ? nullptr : FindValue(*key, name);
    if (value == nullptr) return "(none)";
    return value->type == ValueType::String ? value->text : std::to_string(value->number);
  }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // A complete pass: the four values (FolderPath as given, its InstallPath
  // beside it, or both as they were), the master and a live copy equal to it,
  // and neither the listing nor a build file left over.
  void ExpectCompleted(const std::string& folderPath) const {
    EXPECT_EQ(Edition("FolderPath"), folderPath);
    EXPECT_EQ(Edition("InstallPath"), folderPath == kOldFolder ? "(none)" : folderPath + "\\EF95.EXE");
    EXPECT_EQ(Edition("ShardlineInstalled"), "1");
    EXPECT_EQ(Edition("VexwallInstalled"), "1");
    std::string master = e2e::ReadFileBytes(folder.File("_EF95.LCF"));
    EXPECT_EQ(master.size(), 120u);
    EXPECT_EQ(e2e::ReadFileBytes(folder.File("EF95.LCF")), master);
    EXPECT_FALSE(e2e::Exists(folder.File("_EF95.LCH")));
    EXPECT_FALSE(e2e::Exists(folder.File("tsl_temp.txt")));
  }

  // An early end: the message on the cleared terminal, exit code 1, the
  // registry byte for byte as it was and nothing new in the folder but the
  // lock file (which holds the setup tool and, when `lockFile`, the lock file).
  void ExpectStoppedAtTheListing(const e2e::RunResult& run, bool lockFile = true) const {
    EXPECT_EQ(run.exitCode, 1);
    e2e::VtScreen screen(80, 25, '#');
    screen.Play(run.out);
    EXPECT_EQ(screen.rows[0], "Error opening file tsl_temp.txt" + std::string(49, ' ')) << run.out;
    EXPECT_EQ(e2e::ReadFileBytes(Registry()), kSeed);
    std::vector<std::string> entries = {"KNXSETUP.EXE"};
    if (lockFile) entries.push_back("_EF95.LCK");
    EXPECT_EQ(FolderEntries(), entries);
  }

  // The terminal after the run, full of old text ('#') before it, shows
  // `lines` from column 1 of `firstRow` (where the terminal said its cursor
  // was), and else only blanks, or the old text when the pass ended before it
  // cleared the console; the cursor at the start of the row after them. Each
  // text's lines take a row each (none may fill one of the 80 columns); as in
  // a console, a line that ends on the last row scrolls the screen up a row,
  // a blank row coming in.
  static void ExpectShown(const e2e::RunResult& run, const std::vector<std::string>& lines,
                          bool cleared = true, int firstRow = 1) {
    char rest = cleared ? ' ' : '#';
    e2e::VtScreen screen(80, 25, '#');
    screen.y = firstRow - 1;
    screen.Play(run.out);
    std::vector<std::string> rows(25, std::string(80, rest));
    std::size_t row = static_cast<std::size_t>(firstRow - 1);
    for (const std::string& text : lines) {
      for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = std::min(text.find("\r\n", at), text.size());
        std::string line = text.substr(at, std::min<std::size_t>(end - at, 80));
        EXPECT_LT(end - at, 80u) << line;
        rows[row].replace(0, line.size(), line);
        if (++row == rows.size()) {
          rows.erase(rows.begin());
          rows.push_back(std::string(80, ' '));
          --row;
        }
        at = end + 2;
      }
    }
    EXPECT_EQ(screen.rows, rows) << run.out;
    EXPECT_EQ(screen.x, 0) << run.out;
    EXPECT_EQ(screen.y, static_cast<int>(row)) << run.out;
  }

  // A pass that could not delete the live copy "old live copy": it ended, with
  // the copy left out (it would have asked whether to overwrite, on a terminal
  // whose input never comes) and the old live copy whole; the rest was done.
  void ExpectLiveCopyKept(const e2e::RunResult& run) const {
    ASSERT_FALSE(run.killed) << "the pass waited on a question: " << run.out;
    EXPECT_EQ(run.exitCode, 0);
    ExpectShown(run, {kLiveCopyKeptLine});
    EXPECT_EQ(e2e::ReadFileBytes(folder.File("EF95.LCF")), "old live copy\r\n");
    EXPECT_EQ(e2e::ReadFileBytes(folder.File("_EF95.LCF")).size(), 120u);
    EXPECT_EQ(Edition("FolderPath"), kRecordedFolder);
    EXPECT_TRUE(e2e::WaitForLines(folder.File("setup.log"), 1, 10.0));
  }

  // A pass that refused the leftover listing `stale` before any command: exit
  // code 1, `lines` where the cursor stood, the registry and the leftover as
  // they were, and nothing new in the folder but the lock file.
  void ExpectLeftoverRefused(const e2e::RunResult& run, const std::vector<std::string>& lines,
                             const std::string& stale) const {
    EXPECT_EQ(run.exitCode, 1);
    ExpectShown(run, lines, false);
    EXPECT_EQ(e2e::ReadFileBytes(Registry()), kSeed);
    EXPECT_EQ(e2e::ReadFileBytes(folder.File("tsl_temp.txt")), stale);
    EXPECT_EQ(FolderEntries(),
              (std::vector<std::string>{"KNXSETUP.EXE", "_EF95.LCK", "tsl_temp.txt"}));
  }

  e2e::ScratchDir folder;
  e2e::ScratchDir registryFolder;
};


struct ListingCase {
  const char* name;
  std::string listing;     // what the query writes into the temporary file
  std::string folderPath;  // FolderPath afterwards
  int exitCode = 0;        // 40 where line 5 gives no folder
};

void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.name; }

class ListingContents : public WhatHappens, public testing::WithParamInterface<ListingCase> {};

TEST_P(ListingContents, EndTheUsualPassWithWhatTheFolderTextAllows) {
  e2e::MakeRecordedFolder(GetParam().folderPath);
  e2e::InstallListingRegTool(registryFolder.Path(), GetParam().listing);
  e2e::RunOptions options = Options();
  e2e::PutFirstOnPath(options, registryFolder.Path());
  e2e::RunResult run = Pass(options);
  EXPECT_EQ(run.exitCode, GetParam().exitCode);
  ExpectCompleted(GetParam().folderPath);
}

// 230 characters on line 5 and 20,000 lines after it: the first 200 are
// read, and the folder they hold is only the start of the recorded one.
std::string Oversized() {
  std::string data = "C:\\" + std::string(206, 'g');
  std::string listing = Listing(ValueLine(data));
  for (int i = 0; i < 20000; ++i) listing += std::string(100, 'x') + "\r\n";
  return listing;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListingContents,
    testing::Values(
        ListingCase{"empty_file", "", kOldFolder, 40},
        ListingCase{"oversized", Oversized(), kOldFolder},
        ListingCase{"ctrl_z_starting_line_3",
                    "\r\n! REG.EXE VERSION 3.0\r\n\x1a\r\n" + kSourceKey + "\r\n" +
                        ValueLine(kRecordedFolder) + "\r\n",
                    kOldFolder, 40},
        ListingCase{"nul_before_the_folder",
                    std::string("\r\n! REG.EXE\0VERSION 3.0\r\n\0\r\n", 28) + kSourceKey + "\r\n" +
                        ValueLine(kRecordedFolder) + "\r\n",
                    kRecordedFolder}),
    [](const testing::TestParamInfo<ListingCase>& param) { return std::string(param.param.name); });

// A Ctrl-Z inside the recorded folder is a character of line 5 like any other:
// both string commands carry the byte as it stands (what an interpreter then
// makes of it is its own affair).
TEST_F(WhatHappens, ACtrlZInsideTheFolderReachesBothStringCommands) {
  const std::string folderText = "C:\\Iron\x1a" "holder";
  e2e::MakeRecordedFolder(folderText);
  e2e::WriteFileBytes(folder.File("tsl_temp.txt"), Listing(ValueLine(folderText)));
  std::string records = registryFolder.File("records");
  e2e::RunOptions options = Options(e2e::BinPath("recorder"));
  options.env.push_back("RECORD_FILE=" + records);
  EXPECT_EQ(Pass(options).exitCode, 0);
  std::vector<std::string> commands = e2e::RecordedCommands(records);
  ASSERT_EQ(commands.size(), 14u);
  const std::string add = "/C reg.exe add \"" + kEditionKey + "\" /v ";
  EXPECT_EQ(commands[2], add + "FolderPath /t REG_SZ /d \"" + folderText + "\" /f");
  EXPECT_EQ(commands[3], add + "InstallPath /t REG_SZ /d \"" + folderText + "\\EF95.EXE\" /f");
}

struct ComspecCase {
  const char* name;
  std::string comspec;  // empty: COMSPEC absent
};

void PrintTo(const ComspecCase& c, std::ostream* out) { *out << c.name; }

class BrokenComspec : public WhatHappens, public testing::WithParamInterface<ComspecCase> {};

TEST_P(BrokenComspec, StopsAtTheMissingListingAndChangesNothing) {
  ExpectStoppedAtTheListing(Pass(Options(GetParam().comspec)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenComspec,
    testing::Values(ComspecCase{"absent", ""}, ComspecCase{"pointing_at_nothing", "/nonexistent/cmd"},
                    ComspecCase{"pointing_at_a_folder", "/tmp"},
                    ComspecCase{"a_program_that_fails", "/bin/false"}),
    [](const testing::TestParamInfo<ComspecCase>& param) { return std::string(param.param.name); });

// The pass can't take its lock there either, whether or not a lock file
// (root's, when run as root) is left in the folder, and runs as without one.
TEST_F(WhatHappens, AnUnwritableFolderStopsAtTheMissingListing) {
  chmod(registryFolder.Path().c_str(), 0755);
  for (bool lockFileLeft : {false, true}) {
    SCOPED_TRACE(lockFileLeft ? "with a lock file left" : "without a lock file");
    if (lockFileLeft) e2e::WriteFileBytes(folder.File("_EF95.LCK"), "");
    chmod(folder.Path().c_str(), 0555);
    ExpectStoppedAtTheListing(Pass(Options(), e2e::UnprivilegedHandover()), lockFileLeft);
    chmod(folder.Path().c_str(), 0755);
  }
}

// The interpreter's complaint is cleared with the rest; the tool's own line
// stays, and the exit code is still 0, as installers expect.
TEST_F(WhatHappens, AMissingSetupToolIsReportedByTheInterpreterAndThePassCompletes) {
  std::remove(folder.File("KNXSETUP.EXE").c_str());
  e2e::RunResult run = Pass(Options());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("KNXSETUP.EXE"), std::string::npos) << run.out;
  ExpectShown(run, {kSetupNotStartedLine});
  ExpectCompleted(kRecordedFolder);
}

// Root's live copy in a shared folder (sticky, like /tmp) that the user
// nobody runs in: del and copy both fail, and the old live copy stays whole.
TEST_F(WhatHappens, ALiveCopyThatCannotBeDeletedStaysAsItWas) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the live copy another owner";
  chmod(folder.Path().c_str(), 01777);
  chmod(registryFolder.Path().c_str(), 0777);
  chmod(Registry().c_str(), 0666);
  e2e::WriteFileBytes(folder.File("EF95.LCF"), "old live copy\r\n");
  ExpectLiveCopyKept(Pass(Options(), e2e::UnprivilegedHandover()));
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"EF95.LCF", "KNXSETUP.EXE", "_EF95.LCF",
                                                       "_EF95.LCK", "setup.log"}));
}

// A read-only live copy (a copy from a CD keeps the attribute) can't be
// deleted, and copy would ask whether to overwrite it, on a terminal whose
// input never comes: the copy is left out, the setup tool still starts.
TEST_F(WhatHappens, AReadOnlyLiveCopyIsKeptAndNoQuestionHoldsThePass) {
  e2e::WriteFileBytes(folder.File("EF95.LCF"), "old live copy\r\n");
  chmod(folder.File("EF95.LCF").c_str(), 0444);
  ExpectLiveCopyKept(Pass(Options()));
}

// A tsl_temp.txt left by an earlier pass holds another folder: the query's
// redirection can't replace it when it is read-only, or when it is root's
// (0644) in a shared folder (sticky, like /tmp) and nobody runs the pass. The
// pass ends before the query and registers nothing from it.
TEST_F(WhatHappens, ALeftoverListingThatCannotBeReplacedIsNotRegistered) {
  struct Leftover {
    const char* trace;
    mode_t folderMode;
    mode_t fileMode;
    bool unprivileged;
  };
  const Leftover leftovers[] = {{"read-only, as the test's user", 0777, 0444, false},
                                {"read-only, as nobody", 0777, 0444, true},
                                {"root's, as nobody", 01777, 0644, true}};
  const std::string stale = Listing(ValueLine("D:\\Stale\\"));
  chmod(registryFolder.Path().c_str(), 0777);
  chmod(Registry().c_str(), 0666);
  for (const Leftover& leftover : leftovers) {
    SCOPED_TRACE(leftover.trace);
    if (leftover.fileMode == 0644 && geteuid() != 0) {
      GTEST_SKIP() << "needs root to give the listing another owner";
    }
    chmod(folder.Path().c_str(), leftover.folderMode);
    e2e::WriteFileBytes(folder.File("tsl_temp.txt"), stale);
    chmod(folder.File("tsl_temp.txt").c_str(), leftover.fileMode);
    std::vector<std::string> argv = {e2e::BinPath("handover")};
    if (leftover.unprivileged) argv = e2e::UnprivilegedHandover();
    ExpectLeftoverRefused(
        Pass(Options(), argv),
        {"tsl_temp.txt is left from an earlier run and can't be replaced: delete it\r\n"
         "(or clear its read-only attribute) and run handover again"},
        stale);
    std::remove(folder.File("tsl_temp.txt").c_str());
    std::remove(folder.File("_EF95.LCK").c_str());
  }
}

// A tsl_temp.txt left by an earlier pass, naming a folder that is there, and
// held by another program without sharing from before the pass: the query's
// ">" can't replace it while it is held, and the listing's own retries would
// read it once the holder lets go. A hold that ends within 2 s is waited out
// before any command, and the query's listing is registered; one that lasts
// ends the pass before any command. The earlier folder is never registered.
TEST_F(WhatHappens, AHeldLeftoverListingIsNeverRegistered) {
  const std::string staleFolder = "D:\\Stale";
  e2e::MakeRecordedFolder(staleFolder);
  const std::string stale = Listing(ValueLine(staleFolder));
  for (int holdMilliseconds : {4000, 1000}) {
    SCOPED_TRACE("held for " + std::to_string(holdMilliseconds) + " ms");
    e2e::WriteFileBytes(folder.File("tsl_temp.txt"), stale);
    HANDLE held = CreateFileA(folder.File("tsl_temp.txt").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread holder([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(holdMilliseconds));
      CloseHandle(held);
    });
    e2e::RunResult run = Pass(Options());
    holder.join();
    if (holdMilliseconds < 2000) {
      EXPECT_EQ(run.exitCode, 0);
      ExpectShown(run, {});
      ExpectCompleted(kRecordedFolder);
      continue;
    }
    ExpectLeftoverRefused(
        run,
        {"tsl_temp.txt is left from an earlier run and another program holds it open:\r\n"
         "close that program, delete tsl_temp.txt and run handover again"},
        stale);
  }
}

// A tsl_temp.txt left by an earlier pass that another program holds open for
// writing, sharing reading and writing (a viewer that follows the file): the
// query's ">", which shares both too, opens it all the same by CreateFile's
// sharing rules and replaces it, so the check before the query must not call
// it held. The holder lets go once the query has written; the listing is
// read and the recorded folder registered.
TEST_F(WhatHappens, ALeftoverListingHeldWithWriteSharingIsReplacedByTheQuery) {
  const std::string staleFolder = "D:\\Stale";
  e2e::MakeRecordedFolder(staleFolder);
  const std::string stale = Listing(ValueLine(staleFolder));
  e2e::WriteFileBytes(folder.File("tsl_temp.txt"), stale);
  HANDLE held = CreateFileA(folder.File("tsl_temp.txt").c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::atomic<bool> ended{false};
  std::thread holder([&] {
    while (!ended && e2e::ReadFileBytes(folder.File("tsl_temp.txt")) == stale) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    CloseHandle(held);
  });
  e2e::RunResult run = Pass(Options());
  ended = true;
  holder.join();
  EXPECT_EQ(run.exitCode, 0);
  ExpectShown(run, {});
  ExpectCompleted(kRecordedFolder);
}

struct HiddenLeftoverCase {
  const char* name;
  const char* dosAttrib;  // user.DOSATTRIB, as Wine keeps the attributes
  bool readOnly;
  std::string clearLine;  // the second line, naming the attributes
};

void PrintTo(const HiddenLeftoverCase& c, std::ostream* out) { *out << c.name; }

class HiddenLeftover : public WhatHappens, public testing::WithParamInterface<HiddenLeftoverCase> {};

// A hidden or system tsl_temp.txt can't be replaced by the query's ">" either:
// CreateFile's documentation has CREATE_ALWAYS with FILE_ATTRIBUTE_NORMAL fail
// with ERROR_ACCESS_DENIED on it (Wine replaces it all the same), and the
// stand-in refuses it so. The earlier folder it holds is never registered.
TEST_P(HiddenLeftover, IsNotRegisteredAndItsAttributesAreNamed) {
  const HiddenLeftoverCase& c = GetParam();
  const std::string stale = Listing(ValueLine("D:\\Stale\\"));
  e2e::WriteFileBytes(folder.File("tsl_temp.txt"), stale);
  SET_DOS_ATTRIBUTES_OR_SKIP(folder.File("tsl_temp.txt"), c.dosAttrib);
  if (c.readOnly) chmod(folder.File("tsl_temp.txt").c_str(), 0444);
  ExpectLeftoverRefused(Pass(Options()), {kLeftoverLine, c.clearLine}, stale);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HiddenLeftover,
    testing::Values(
        HiddenLeftoverCase{"hidden", "0x2", false,
                           "(or clear its hidden attribute) and run handover again"},
        HiddenLeftoverCase{"system", "0x4", false,
                           "(or clear its system attribute) and run handover again"},
        HiddenLeftoverCase{"hidden_and_system", "0x6", false,
                           "(or clear its hidden and system attributes) and run handover again"},
        HiddenLeftoverCase{
            "all_three", "0x6", true,
            "(or clear its read-only, hidden and system attributes) and run handover again"}),
    [](const testing::TestParamInfo<HiddenLeftoverCase>& param) {
      return std::string(param.param.name);
    });

struct FolderInTheWayCase {
  const char* name;  // the launcher name a folder has
  bool masterMade;   // whether the pass still builds the master
};

void PrintTo(const FolderInTheWayCase& c, std::ostream* out) { *out << c.name; }

class FolderInTheWay : public WhatHappens, public testing::WithParamInterface<FolderInTheWayCase> {};

// A folder with a launcher name keeps del and copy from running: del of a
// folder asks "...\NAME\*, Are you sure (Y/N)?" on a terminal whose input
// never comes; copy of one appends its files into the live copy (copy /?);
// a folder as build file or master leaves no master to copy. The old live
// copy and the folder's files stay, the setup tool starts, and the lines
// after the final clear name the folder (and say the master is not there).
TEST_P(FolderInTheWay, KeepsTheOldLiveCopyAndSaysWhy) {
  const FolderInTheWayCase& c = GetParam();
  const std::string name = c.name;
  std::filesystem::create_directory(folder.File(name));
  e2e::WriteFileBytes(folder.File(name + "/a.txt"), "one");
  e2e::WriteFileBytes(folder.File(name + "/b.txt"), "two");
  bool oldLiveCopy = name != "EF95.LCF";
  if (oldLiveCopy) e2e::WriteFileBytes(folder.File("EF95.LCF"), "old live copy\r\n");
  e2e::RunResult run = Pass(Options());
  ASSERT_FALSE(run.killed) << "the pass waited on a question: " << run.out;
  EXPECT_EQ(run.exitCode, 0);
  std::vector<std::string> shown;
  if (!c.masterMade) shown.push_back(kMasterNotMadeLine);
  shown.push_back(kLiveCopyFolderLine + name);
  ExpectShown(run, shown);
  EXPECT_EQ(e2e::ReadFileBytes(folder.File(name + "/a.txt")), "one");
  EXPECT_EQ(e2e::ReadFileBytes(folder.File(name + "/b.txt")), "two");
  if (oldLiveCopy) {
    EXPECT_EQ(e2e::ReadFileBytes(folder.File("EF95.LCF")), "old live copy\r\n");
  }
  if (c.masterMade) {
    EXPECT_EQ(e2e::ReadFileBytes(folder.File("_EF95.LCF")), kLauncherFile);
  }
  EXPECT_EQ(Edition("FolderPath"), kRecordedFolder);
  EXPECT_TRUE(e2e::WaitForLines(folder.File("setup.log"), 1, 10.0));
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderInTheWay,
                         testing::Values(FolderInTheWayCase{"_EF95.LCH", false},
                                         FolderInTheWayCase{"_EF95.LCF", false},
                                         FolderInTheWayCase{"EF95.LCF", true}),
                         [](const testing::TestParamInfo<FolderInTheWayCase>& param) {
                           std::string name = param.param.name;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// Beside a master file the build commands do nothing, so a folder named
// _EF95.LCH is in no command's way: the live copy is made afresh from the
// master, and the folder and its files stay.
TEST_F(WhatHappens, ABuildFileFolderBesideAMasterKeepsNothingFromBeingReplaced) {
  const std::string master = "RUN = . mine.dat\r\n";
  e2e::WriteFileBytes(folder.File("_EF95.LCF"), master);
  e2e::WriteFileBytes(folder.File("EF95.LCF"), "old live copy\r\n");
  std::filesystem::create_directory(folder.File("_EF95.LCH"));
  e2e::WriteFileBytes(folder.File("_EF95.LCH/a.txt"), "one");
  e2e::RunResult run = Pass(Options());
  EXPECT_EQ(run.exitCode, 0);
  ExpectShown(run, {});
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("EF95.LCF")), master);
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("_EF95.LCF")), master);
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("_EF95.LCH/a.txt")), "one");
}

// A live copy that a scanner holds with FILE_SHARE_DELETE stays delete
// pending for a moment after del (its attributes refused): the pass waits
// until its name is gone and copies the master, and says nothing.
TEST_F(WhatHappens, ALiveCopyLeftDeletePendingIsReplacedOnceItIsGone) {
  e2e::WriteFileBytes(folder.File("EF95.LCF"), "old live copy\r\n");
  e2e::RunOptions options = Options();
  options.env.push_back("HANDOVER_TEST_DELETE_PENDING=EF95.LCF:300");
  e2e::RunResult run = Pass(options);
  EXPECT_EQ(run.exitCode, 0);
  ExpectShown(run, {});
  ExpectCompleted(kRecordedFolder);
}

// A scanner that opens the listing just written, without sharing, is waited
// for: the query's listing is read once it lets go.
TEST_F(WhatHappens, AListingHeldByAScannerForAMomentIsRead) {
  e2e::RunOptions options = Options();
  options.env.push_back("HANDOVER_TEST_REFUSE_SHARING=tsl_temp.txt:3");
  e2e::RunResult run = Pass(options);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  ExpectShown(run, {});
  ExpectCompleted(kRecordedFolder);
}

// A flush of the build file that fails (a share's delayed write, a quota)
// leaves it unrenamed: no master and no live copy this pass; the next pass
// rebuilds, flushes and publishes them.
TEST_F(WhatHappens, AFailedFlushPublishesNoMasterUntilTheNextPass) {
  e2e::RunOptions options = Options();
  options.env.push_back("HANDOVER_TEST_FAIL_FLUSH=1:29");
  EXPECT_EQ(Pass(options).exitCode, 0);
  EXPECT_FALSE(e2e::Exists(folder.File("_EF95.LCF")));
  EXPECT_FALSE(e2e::Exists(folder.File("EF95.LCF")));
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("_EF95.LCH")).size(), 120u);
  EXPECT_EQ(Pass(Options()).exitCode, 0);
  ExpectCompleted(kRecordedFolder);
}

// cmd.exe refuses a network current folder and runs the command in the
// Windows folder instead ("CMD does not support UNC paths as current
// directories"): the pass ends before any command and makes no file. Its
// line goes where the terminal's cursor is, on the top row or on the last,
// where the screen scrolls up under it.
TEST_F(WhatHappens, ANetworkFolderEndsBeforeAnyCommand) {
  std::filesystem::create_directories(folder.File("srv/share"));
  std::string records = registryFolder.File("records");
  e2e::RunOptions options = Options(e2e::BinPath("recorder"));
  options.cwd = folder.File("srv/share");
  options.env.push_back("RECORD_FILE=" + records);
  options.env.push_back("HANDOVER_TEST_UNC_ROOT=" + folder.Path());
  for (int cursorRow : {1, 25}) {
    SCOPED_TRACE("cursor on row " + std::to_string(cursorRow));
    options.cursorRow = cursorRow;
    e2e::RunResult run = Pass(options);
    EXPECT_EQ(run.exitCode, 1);
    ExpectShown(run, {"This is a network folder, where cmd.exe can't run commands:\r\n"
                      "run handover from a folder with a drive letter"},
                false, cursorRow);
    EXPECT_FALSE(e2e::Exists(records));
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("srv/share")));
  }
}

struct FailedStepCase {
  const char* name;
  const char* file;      // a file left in the folder before the pass, or null
  std::string bytes;     // what it holds
  mode_t mode;           // its permissions
  bool registryLocked;   // the registry file one the pass's user may not write
  std::vector<std::string> shown;
  const char* endsAs = nullptr;  // the name the file holds its bytes under after; null: `file`
};

void PrintTo(const FailedStepCase& c, std::ostream* out) { *out << c.name; }

class FailedSteps : public WhatHappens, public testing::WithParamInterface<FailedStepCase> {};

// A step that failed is no success, though the exit code stays 0: reg.exe's
// refusal (a registry the user may not write, as HKEY_LOCAL_MACHINE without
// administrator rights) and launcher files that are not there after the pass
// (del and ren end with 0 when they fail) each get their line. The pass runs
// as nobody where we are root, so that file permissions bind it.
TEST_P(FailedSteps, AreEachShownAfterTheFinalClear) {
  const FailedStepCase& c = GetParam();
  chmod(folder.Path().c_str(), 0777);
  chmod(registryFolder.Path().c_str(), 0777);
  chmod(Registry().c_str(), c.registryLocked ? 0444 : 0666);
  if (c.file != nullptr) {
    e2e::WriteFileBytes(folder.File(c.file), c.bytes);
    chmod(folder.File(c.file).c_str(), c.mode);
  }
  e2e::RunResult run = Pass(Options(), e2e::UnprivilegedHandover());
  EXPECT_EQ(run.exitCode, 0);
  ExpectShown(run, c.shown);
  if (c.registryLocked) {
    EXPECT_NE(run.out.find("ERROR: Access is denied."), std::string::npos) << run.out;
    EXPECT_EQ(e2e::ReadFileBytes(Registry()), kSeed);
  } else {
    EXPECT_EQ(Edition("FolderPath"), kRecordedFolder);
    EXPECT_EQ(Edition("VexwallInstalled"), "1");
  }
  if (c.file != nullptr) {
    EXPECT_EQ(e2e::ReadFileBytes(folder.File(c.endsAs != nullptr ? c.endsAs : c.file)), c.bytes);
  }
  EXPECT_TRUE(e2e::WaitForLines(folder.File("setup.log"), 1, 10.0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedSteps,
    testing::Values(
        FailedStepCase{"registry_not_writable", nullptr, "", 0, true, {kValuesNotWrittenLine}},
        // Its echo lines are refused, so it stays half and is never renamed.
        FailedStepCase{"read_only_half_build_file", "_EF95.LCH", "RUN = . ef95.dat\r\n", 0444,
                       false, {kMasterNotMadeLine, kLiveCopyNotMadeLine}},
        // Its echo lines are refused too, but it holds the whole master, as a
        // copy from a CD keeps the attribute: it is read, not written, and published.
        FailedStepCase{"read_only_whole_build_file", "_EF95.LCH", kLauncherFile, 0444, false,
                       {}, "EF95.LCF"},
        // The copy can't read it.
        FailedStepCase{"unreadable_master", "_EF95.LCF", kLauncherFile, 0200, false,
                       {kLiveCopyNotMadeLine}}),
    [](const testing::TestParamInfo<FailedStepCase>& param) {
      return std::string(param.param.name);
    });

struct FolderNameCase {
  const char* name;
  std::string below;     // the current folder below the test's network root
  std::string shown;     // the line refusing it
};

void PrintTo(const FolderNameCase& c, std::ostream* out) { *out << c.name; }

class SpecialFolders : public WhatHappens, public testing::WithParamInterface<FolderNameCase> {};

// A DOS device path ("\\?\C:\..." made of the folders ?/C:/...) is no
// folder with a drive letter, though no network folder either; one that
// names a share ("\\?\UNC\srv\share") is. Either ends the pass before
// any command, with its own line.
TEST_P(SpecialFolders, EndThePassBeforeAnyCommandWithTheirLine) {
  std::filesystem::create_directories(folder.File(GetParam().below));
  std::string records = registryFolder.File("records");
  e2e::RunOptions options = Options(e2e::BinPath("recorder"));
  options.cwd = folder.File(GetParam().below);
  options.env.push_back("RECORD_FILE=" + records);
  options.env.push_back("HANDOVER_TEST_UNC_ROOT=" + folder.Path());
  e2e::RunResult run = Pass(options);
  EXPECT_EQ(run.exitCode, 1);
  ExpectShown(run, {GetParam().shown}, false);
  EXPECT_FALSE(e2e::Exists(records));
  EXPECT_TRUE(std::filesystem::is_empty(options.cwd));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialFolders,
    testing::Values(
        FolderNameCase{"long_path_prefix", "?/C:/Games",
                       "This folder is named by a DOS device path (\\\\?\\ or \\\\.\\), "
                       "where cmd.exe\r\ncan't run commands: run handover from a folder with a "
                       "drive letter"},
        FolderNameCase{"long_path_prefix_of_a_share", "?/UNC/srv/share", kNetworkFolderLine}),
    [](const testing::TestParamInfo<FolderNameCase>& param) {
      return std::string(param.param.name);
    });

// From a current folder of 247 characters ("Z:" and the path, as the POSIX
// layer shows it) the full name of tsl_temp.txt passes the 259 that MAX_PATH
// leaves (Naming Files, Paths, and Namespaces), so cmd.exe's ">" can't open
// it, as the stand-in models: the pass ends before any command. One of 246
// gets its whole pass, in a double-byte page too, where its letters take
// more than 260 bytes.
TEST_F(WhatHappens, AFolderNameTooLongForCmdEndsThePassBeforeAnyCommand) {
  std::string deep = folder.Path();
  while (deep.size() + 2 < 230) deep += "/folder";
  struct Page {
    const char* pages;
    std::string letter;
  };
  for (const Page& page : {Page{"437:1252", "x"}, Page{"932:932", "\x88\x9F"}}) {
    for (std::size_t length : {246u, 247u}) {
      SCOPED_TRACE(std::to_string(length) + " characters in " + page.pages);
      std::size_t letters = length - 3 - deep.size();
      std::string path = deep + "/" + Repeated(page.letter, letters);
      std::filesystem::create_directories(path);
      e2e::RunOptions options = Options();
      options.cwd = path;
      options.env.push_back(std::string("HANDOVER_CODE_PAGES=") + page.pages);
      if (length == 246) {
        e2e::InstallProgram(e2e::BinPath("fake_setup"), path, "KNXSETUP.EXE");
        chmod((path + "/KNXSETUP.EXE").c_str(), 0755);
        e2e::RunResult run = Pass(options);
        EXPECT_EQ(run.exitCode, 0);
        ExpectShown(run, {});
        EXPECT_EQ(Edition("FolderPath"), kRecordedFolder);
        EXPECT_EQ(e2e::ReadFileBytes(path + "/EF95.LCF").size(), 120u);
        continue;
      }
      e2e::RunResult run = Pass(options);
      EXPECT_EQ(run.exitCode, 1);
      ExpectShown(run, {"This folder's name is too long for cmd.exe (over 246 characters): run\r\n"
                        "handover from a folder with a shorter name"},
                  false);
      EXPECT_TRUE(std::filesystem::is_empty(path));
    }
  }
}

// 179 characters from column 22: all line 5 keeps.
const std::string kParentOfTheCut = "C:\\" + std::string(175, 'A') + "\\";

struct UndoneCase {
  const char* name;
  std::string listing;  // what the query lists; empty: the stand-in's own listing
  bool recorded;        // whether the other product's value is there
  int exitCode;
  std::vector<std::string> shown;
  std::string made = "";           // a folder made first, as an installer left it
  const char* pages = "437:1252";  // the console's output code page and the ANSI one
};

void PrintTo(const UndoneCase& c, std::ostream* out) { *out << c.name; }

class LeftUndone : public WhatHappens, public testing::WithParamInterface<UndoneCase> {};

// The pass does all it can and then says, on the cleared terminal, what it
// could not: a folder never found is no success (exit code 40).
TEST_P(LeftUndone, IsShownAfterTheFinalClear) {
  const UndoneCase& c = GetParam();
  if (!c.recorded) e2e::WriteFileBytes(Registry(), "REGEDIT4\n");
  if (!c.made.empty()) e2e::MakeRecordedFolder(c.made);
  e2e::RunOptions options = Options();
  if (!c.listing.empty()) {
    e2e::InstallListingRegTool(registryFolder.Path(), c.listing);
    e2e::PutFirstOnPath(options, registryFolder.Path());
  }
  options.env.push_back(std::string("HANDOVER_CODE_PAGES=") + c.pages);
  e2e::RunResult run = Pass(options);
  EXPECT_EQ(run.exitCode, c.exitCode);
  ExpectShown(run, c.shown);
  EXPECT_EQ(Edition("FolderPath"), c.recorded ? kOldFolder : "(none)");
  EXPECT_EQ(Edition("ShardlineInstalled"), "1");
  EXPECT_EQ(Edition("VexwallInstalled"), "1");
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("EF95.LCF")).size(), 120u);
  EXPECT_TRUE(e2e::WaitForLines(folder.File("setup.log"), 1, 10.0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftUndone,
    testing::Values(
        UndoneCase{"value_not_recorded", "", false, 40, {kNoFolderLine}},
        // reg.exe of Vista and later (and Wine's) lists the value on line 3.
        UndoneCase{"listed_on_line_3",
                   "\r\n" + kSourceKey + "\r\n    ef_folder    REG_SZ    C:\\Games\r\n\r\n", true,
                   40, {kNoFolderLine}},
        UndoneCase{"percent", Listing(ValueLine("C:\\100%")), true, 0, {kRefusedLine}},
        UndoneCase{"not_there", Listing(ValueLine("C:\\Games\\Gone")), true, 0, {kNotThereLine}},
        // Light shade, 0xB0 in page 437, is in no ANSI page.
        UndoneCase{"not_in_the_ansi_page", Listing(ValueLine("C:\\\xB0")), true, 0,
                   {kRefusedLine}},
        // Line 5 keeps 200 characters: cut on a backslash, what is left is the
        // parent, which is there; cut inside a letter, a lead byte alone.
        UndoneCase{"cut_on_a_backslash", Listing(ValueLine(kParentOfTheCut + "Game")), true, 0,
                   {kCutLine}, kParentOfTheCut + "Game"},
        UndoneCase{"cut_inside_a_letter",
                   Listing(ValueLine("C:\\g" + Repeated("\x88\x9F", 100))), true, 0,
                   {kCutLine}, "", "932:932"}),
    [](const testing::TestParamInfo<UndoneCase>& param) { return std::string(param.param.name); });

// Standard error closed: with a terminal nothing is written there and the
// pass completes; without one the start-up message can't be written.
TEST_F(WhatHappens, ClosedStandardErrorChangesNothingWithATerminal) {
  e2e::RunResult run = Pass(Options(), {"/bin/sh", "-c", "exec \"$0\" 2>&-", e2e::BinPath("handover")});
  EXPECT_EQ(run.exitCode, 0);
  ExpectCompleted(kRecordedFolder);
}

TEST_F(WhatHappens, ClosedStandardErrorWithoutATerminalGivesTheFatalReport) {
  e2e::RunOptions options = Options();
  options.terminal = false;
  options.noTerminal = true;
  e2e::RunResult run = Pass(options, {"/bin/sh", "-c", "exec \"$0\" 2>&-", e2e::BinPath("handover")});
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.out.rfind("Runtime error 101 at 0x", 0), 0u) << run.out;
  EXPECT_EQ(e2e::ReadFileBytes(Registry()), kSeed);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"KNXSETUP.EXE"});
}

}  // namespace
