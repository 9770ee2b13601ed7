// The launcher stage: its commands as the interpreter receives them, and the
// files and setup start they give through the stand-in interpreter.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "launcher_config.h"
#include "posix/file_faults.h"
#include "posix/read_fault.h"
#include "posix/test_clock.h"
#include "launcher_file.h"
#include "recording.h"

namespace {

const std::vector<std::string> kLauncherCommands = {
    "/C if not exist _EF95.LCF echo RUN = . ef95.dat> _EF95.LCH",
    "/C if not exist _EF95.LCF echo.>> _EF95.LCH",
    "/C if not exist _EF95.LCF echo SKU1 = 4608  SOFTWARE\\Kessmoor\\Emberfall Windows 95 "
    "Edition>> _EF95.LCH",
    "/C if not exist _EF95.LCF echo SKU2 = 28160 SOFTWARE\\Kessmoor\\KNXAPI>> _EF95.LCH",
    "/C if not exist _EF95.LCF ren _EF95.LCH _EF95.LCF",
    "/C del EF95.LCF",
    "/C copy _EF95.LCF EF95.LCF",
    "/C start KNXSETUP.EXE",
};


TEST(LauncherCommands, ReachTheInterpreterByteForByteInOrder) {
  e2e::ScratchDir folder;
  std::string records = e2e::RecordInto(folder);
  e2e::WorkingFolder inside(folder);
  PrepareLauncherConfig();
  std::vector<e2e::Recorded> seen = e2e::ReadRecords(records);
  ASSERT_EQ(seen.size(), kLauncherCommands.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].argc, 2) << i;
    EXPECT_EQ(seen[i].argv0, "-") << i;
    EXPECT_EQ(seen[i].argv1, kLauncherCommands[i]) << i;
  }
  EXPECT_EQ(kLauncherFile.size(), 120u);
}

// A build file that the commands left holding anything but the whole master
// keeps its name (command 5 is left out): half a build, the master with more
// after it (one byte, or more than the check reads), the master with its last
// byte or a lower byte changed. The whole master is renamed.
TEST(LauncherCommands, OnlyTheWholeMasterIsRenamed) {
  std::string lastByte = kLauncherFile;
  lastByte.back() = 'X';
  std::string lowerByte = kLauncherFile;
  lowerByte[5] = '\x01';
  struct Case {
    std::string build;
    bool renamed;
  };
  for (const Case& c : {Case{"RUN = . ef95.dat\r\n", false}, Case{kLauncherFile + "x", false},
                        Case{kLauncherFile + std::string(200, 'x'), false}, Case{lastByte, false},
                        Case{lowerByte, false}, Case{kLauncherFile, true}}) {
    e2e::ScratchDir folder;
    std::string records = e2e::RecordInto(folder);
    e2e::WriteFileBytes(folder.File("_EF95.LCH"), c.build);
    {
      e2e::WorkingFolder inside(folder);
      PrepareLauncherConfig();
    }
    std::vector<std::string> seen = e2e::RecordedCommands(records);
    std::vector<std::string> expected = kLauncherCommands;
    if (!c.renamed) expected.erase(expected.begin() + 4);
    EXPECT_EQ(seen, expected) << c.build;
    EXPECT_EQ(e2e::ReadFileBytes(folder.File("_EF95.LCH")), c.build);
  }
}

struct BuildCheckCase {
  const char* name;
  bool whole;                 // the build file holds the whole master, else half of it
  unsigned long refusals;     // opens refused for sharing, as while a scanner holds it
  DWORD readError;            // its read fails with this error; 0: it succeeds
  DWORD flushError;           // the flush fails with this error; 0: it succeeds
  bool renamed;
  unsigned long failingRead = 1;  // the ReadFile that fails: 1, the first
};

void PrintTo(const BuildCheckCase& c, std::ostream* out) { *out << c.name; }

class BuildCheck : public testing::TestWithParam<BuildCheckCase> {};

// The rename publishes the build file only once it has been read whole and
// flushed. An open refused for sharing is tried again for 2 s (on the test's
// clock, which Sleep moves on at once); one refused for longer leaves the file
// unread, as half, and so does a read that fails, as where another program
// locks a range of it (the stage goes on to the live copy and the setup
// tool): the first, or the one after the whole master, which would find
// whether more follows. A flush that fails keeps it too, unless the device
// can't flush at all (ERROR_INVALID_FUNCTION, ERROR_NOT_SUPPORTED).
TEST_P(BuildCheck, RenamesOnlyAWholeFlushedBuildFile) {
  const BuildCheckCase& c = GetParam();
  e2e::ScratchDir folder;
  std::string records = e2e::RecordInto(folder);
  std::string build = c.whole ? kLauncherFile : kLauncherFile.substr(0, 60);
  e2e::WriteFileBytes(folder.File("_EF95.LCH"), build);
  std::vector<DWORD> sleeps;
  posix_layer::UseTestClock(&sleeps);
  posix_layer::RefuseSharing("_EF95.LCH", c.refusals);
  posix_layer::FailReadFileAt(c.readError != 0 ? c.failingRead : 0, c.readError);
  posix_layer::FailFlushAt(c.flushError != 0 ? 1 : 0, c.flushError);
  {
    e2e::WorkingFolder inside(folder);
    PrepareLauncherConfig();
  }
  posix_layer::FailFlushAt(0, 0);
  posix_layer::FailReadFileAt(0, 0);
  posix_layer::RefuseSharing("", 0);
  posix_layer::UseTestClock(nullptr);
  std::vector<std::string> expected = kLauncherCommands;
  if (!c.renamed) expected.erase(expected.begin() + 4);
  EXPECT_EQ(e2e::RecordedCommands(records), expected);
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("_EF95.LCH")), build);
  DWORD waited = 0;
  for (DWORD pause : sleeps) waited += pause;
  EXPECT_LE(waited, 2000u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildCheck,
    testing::Values(BuildCheckCase{"whole_and_flushed", true, 0, 0, 0, true},
                    BuildCheckCase{"whole_after_a_brief_hold", true, 3, 0, 0, true},
                    BuildCheckCase{"half_after_a_brief_hold", false, 3, 0, 0, false},
                    BuildCheckCase{"held_for_good", true, 1000000, 0, 0, false},
                    BuildCheckCase{"read_locked", true, 0, ERROR_LOCK_VIOLATION, 0, false},
                    BuildCheckCase{"read_locked_after_the_master", true, 0, ERROR_LOCK_VIOLATION, 0,
                                   false, 2},
                    BuildCheckCase{"flush_write_fault", true, 0, 0, ERROR_WRITE_FAULT, false},
                    BuildCheckCase{"flush_disk_full", true, 0, 0, ERROR_DISK_FULL, false},
                    BuildCheckCase{"flush_invalid_function", true, 0, 0, ERROR_INVALID_FUNCTION, true},
                    BuildCheckCase{"flush_not_supported", true, 0, 0, ERROR_NOT_SUPPORTED, true}),
    [](const testing::TestParamInfo<BuildCheckCase>& param) {
      return std::string(param.param.name);
    });

// A folder with any launcher name keeps del and copy from running, and the
// outcome names it; the rename is left out where the build file is the folder.
TEST(LauncherCommands, AFolderWithALauncherNameRunsNeitherDelNorCopy) {
  for (const char* name : {"_EF95.LCH", "_EF95.LCF", "EF95.LCF"}) {
    e2e::ScratchDir folder;
    std::string records = e2e::RecordInto(folder);
    std::filesystem::create_directory(folder.File(name));
    LauncherOutcome outcome{};
    {
      e2e::WorkingFolder inside(folder);
      outcome = PrepareLauncherConfig();
    }
    EXPECT_EQ(outcome.live, LiveCopy::FolderInTheWay) << name;
    EXPECT_STREQ(outcome.folder, name);
    std::vector<std::string> expected = kLauncherCommands;
    expected.erase(expected.begin() + 5, expected.begin() + 7);
    if (std::string(name) == "_EF95.LCH") expected.erase(expected.begin() + 4);
    EXPECT_EQ(e2e::RecordedCommands(records), expected) << name;
  }
}

// After del, a live copy still delete pending (another program holds it with
// FILE_SHARE_DELETE) is waited for, up to 2 s on the test's clock: once its
// name is gone the master is copied; one that outlasts the wait is kept.
TEST(LauncherCommands, ADeletePendingLiveCopyIsWaitedForUpToTwoSeconds) {
  for (DWORD pending : {DWORD{300}, DWORD{5000}}) {
    e2e::ScratchDir folder;
    std::string records = e2e::RecordInto(folder);
    std::vector<DWORD> sleeps;
    posix_layer::UseTestClock(&sleeps);
    posix_layer::LeaveDeletePending("EF95.LCF", pending);
    LiveCopy live = LiveCopy::Replaced;
    {
      e2e::WorkingFolder inside(folder);
      live = PrepareLauncherConfig().live;
    }
    posix_layer::LeaveDeletePending("", 0);
    posix_layer::UseTestClock(nullptr);
    bool gone = pending < 2000;
    EXPECT_EQ(live, gone ? LiveCopy::Replaced : LiveCopy::Kept) << pending;
    std::vector<std::string> expected = kLauncherCommands;
    if (!gone) expected.erase(expected.begin() + 6);
    EXPECT_EQ(e2e::RecordedCommands(records), expected) << pending;
    DWORD waited = 0;
    for (DWORD pause : sleeps) waited += pause;
    EXPECT_GE(waited, gone ? pending : 2000u) << pending;
    EXPECT_LE(waited, gone ? pending + 50 : 2000u) << pending;
  }
}

// A scratch folder with the stand-in interpreter as COMSPEC and the setup
// tool in place; the registry file lives in the folder too.
class LauncherPass : public testing::Test {
 protected:
  void SetUp() override {
    e2e::InstallProgram(e2e::BinPath("fake_setup"), folder.Path(), "KNXSETUP.EXE");
    e2e::WriteFileBytes(folder.File("registry.reg"), e2e::RegistryWithFolder());
  }

  e2e::RunResult Pass(const std::string& comspec = e2e::BinPath("cmd")) {
    return e2e::Run({e2e::BinPath("handover")},
                    e2e::PassOptions(folder.Path(), comspec, folder.File("registry.reg")));
  }

  std::string Read(const std::string& name) { return e2e::ReadFileBytes(folder.File(name)); }

  bool SetupStarted(std::size_t times) {
    return e2e::WaitForLines(folder.File("setup.log"), times, 10.0);
  }

  e2e::ScratchDir folder;
};

TEST_F(LauncherPass, FirstRunBuildsTheMasterAndTheLiveCopy) {
  EXPECT_EQ(Pass().exitCode, 0);
  EXPECT_EQ(Read("_EF95.LCF"), kLauncherFile);
  EXPECT_EQ(Read("EF95.LCF"), kLauncherFile);
  EXPECT_FALSE(e2e::Exists(folder.File("_EF95.LCH")));
  EXPECT_TRUE(SetupStarted(1));
}

TEST_F(LauncherPass, AnExistingMasterStaysAndIsWhatTheLiveCopyGets) {
  const std::string edited("RUN = . other.dat\n\x1a\0\xff no CR LF", 31);
  e2e::WriteFileBytes(folder.File("_EF95.LCF"), edited);
  e2e::WriteFileBytes(folder.File("EF95.LCF"), "stale live copy");
  EXPECT_EQ(Pass().exitCode, 0);
  EXPECT_EQ(Read("_EF95.LCF"), edited);
  EXPECT_EQ(Read("EF95.LCF"), edited);
}

TEST_F(LauncherPass, ALeftoverBuildFileIsRebuiltAndPublished) {
  e2e::WriteFileBytes(folder.File("_EF95.LCH"), "half a build from an interrupted run\r\nRUN");
  EXPECT_EQ(Pass().exitCode, 0);
  EXPECT_EQ(Read("_EF95.LCF"), kLauncherFile);
  EXPECT_EQ(Read("EF95.LCF"), kLauncherFile);
  EXPECT_FALSE(e2e::Exists(folder.File("_EF95.LCH")));
}

TEST_F(LauncherPass, ALeftoverBuildFileBesideAMasterIsLeftAlone) {
  e2e::WriteFileBytes(folder.File("_EF95.LCF"), kLauncherFile);
  e2e::WriteFileBytes(folder.File("_EF95.LCH"), "leftover");
  EXPECT_EQ(Pass().exitCode, 0);
  EXPECT_EQ(Read("_EF95.LCH"), "leftover");
}

TEST_F(LauncherPass, TwoRunsEqualOneAndEachStartsTheSetupToolOnce) {
  EXPECT_EQ(Pass().exitCode, 0);
  ASSERT_TRUE(SetupStarted(1));
  EXPECT_EQ(Pass().exitCode, 0);
  ASSERT_TRUE(SetupStarted(2));
  EXPECT_EQ(Read("_EF95.LCF"), kLauncherFile);
  EXPECT_EQ(Read("EF95.LCF"), kLauncherFile);
  EXPECT_FALSE(e2e::Exists(folder.File("_EF95.LCH")));
  EXPECT_EQ(Read("setup.log"), "started\nstarted\n");
}

// However the commands fare, the pass reaches its end with exit code 0. (A
// leftover query file lets the pass get past the lookup where no command runs.)
TEST_F(LauncherPass, ExitCodeIsZeroWhateverTheCommandsDo) {
  // A listing left in place, as no command runs to replace or delete it.
  const std::string listing =
      "\r\n! REG.EXE VERSION 3.0\r\n\r\nKEY\r\n    ef_folder\tREG_SZ\tC:\\Games\r\n\r\n";
  for (const char* comspec : {"/nonexistent/interpreter", "/bin/false"}) {
    e2e::WriteFileBytes(folder.File("tsl_temp.txt"), listing);
    EXPECT_EQ(Pass(comspec).exitCode, 0) << comspec;
  }
  std::remove(folder.File("KNXSETUP.EXE").c_str());
  EXPECT_EQ(Pass().exitCode, 0);
  EXPECT_EQ(Read("EF95.LCF"), kLauncherFile);
}

}  // namespace
