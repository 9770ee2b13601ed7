// Passes started at once in one folder, with the stand-in interpreter and
// registry tool: each runs whole, one after another, and the launcher files
// stay whole. Also a lock left by a killed pass, and a setup tool that runs on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e_support.h"
#include "vt_screen.h"
#include "win32.h"
#include "launcher_file.h"

namespace {

const std::string kEditedMaster = std::string("RUN = . edited.dat\r\n\x1a") + '\0' + " no end";
const std::string kLockFile = "_EF95.LCK";
const std::string kSeed =
    "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quelbrook Media\\QM Games\\Ironholder Warfare The "
    "Silver Ledger]\n\"ef_folder\"=\"C:\\\\Games\\\\Ironholder\"\n";

// A scratch folder with the setup tool in place and a registry file of its own.
struct PassFolder {
  PassFolder() {
    e2e::InstallProgram(e2e::BinPath("fake_setup"), folder.Path(), "KNXSETUP.EXE");
    e2e::WriteFileBytes(folder.File("registry.reg"), kSeed);
    e2e::MakeRecordedFolder("C:\\Games\\Ironholder");
  }

  e2e::RunOptions Options(const std::string& comspec = e2e::BinPath("cmd")) const {
    return e2e::PassOptions(folder.Path(), comspec, folder.File("registry.reg"));
  }

  // The stand-in interpreter behind the recorder, which logs when each
  // command of each pass begins and ends into "commands.log"; with
  // `win95Delete` the platform deletes held files as Windows 95 does.
  e2e::RunOptions RecordedOptions(bool win95Delete) const {
    e2e::RunOptions options = Options(e2e::BinPath("recorder"));
    options.env.push_back("RECORD_FILE=" + folder.File("commands.log"));
    options.env.push_back("RECORD_INTERPRETER=" + e2e::BinPath("cmd"));
    if (win95Delete) options.env.push_back("HANDOVER_TEST_DELETE_AS_WIN95=1");
    return options;
  }

  // Starts `count` whole passes at once and gives their exit codes.
  std::vector<int> PassesAtOnce(std::size_t count, const e2e::RunOptions& options) const {
    std::vector<int> codes(count, -1);
    std::vector<std::thread> passes;
    for (std::size_t i = 0; i < count; ++i) {
      passes.emplace_back([&, i] { codes[i] = e2e::Run({e2e::BinPath("handover")}, options).exitCode; });
    }
    for (std::thread& pass : passes) pass.join();
    return codes;
  }
  std::vector<int> PassesAtOnce(std::size_t count) const { return PassesAtOnce(count, Options()); }

  std::string Read(const std::string& name) const { return e2e::ReadFileBytes(folder.File(name)); }
  bool Exists(const std::string& name) const { return e2e::Exists(folder.File(name)); }

  // Every pass ended with 0 and started the setup tool, the master is
  // `master`, the live copy equals it, no working file is left, and the lock
  // file stays, empty.
  void ExpectWholePasses(const std::vector<int>& codes, const std::string& master) const {
    for (int code : codes) EXPECT_EQ(code, 0);
    EXPECT_TRUE(e2e::WaitForLines(folder.File("setup.log"), codes.size(), 10.0));
    EXPECT_EQ(Read("_EF95.LCF"), master);
    EXPECT_EQ(Read("EF95.LCF"), master);
    EXPECT_FALSE(Exists("_EF95.LCH"));
    EXPECT_FALSE(Exists("tsl_temp.txt"));
    EXPECT_TRUE(Exists(kLockFile));
  }

  // Holds the folder's lock as a pass holds it, from another process's view.
  // A file that can't be written is opened for reading, as the pass does.
  HANDLE HoldLock() const {
    std::string path = folder.File(kLockFile);
    HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (holder == INVALID_HANDLE_VALUE) {
      holder = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    EXPECT_TRUE(LockFile(holder, 0, 0, 1, 0));
    return holder;
  }

  e2e::ScratchDir folder;
};

class ConcurrentPasses : public testing::Test, public PassFolder {};

struct AtOnceCase {
  const char* name;
  std::size_t passes;
  bool editedMaster;  // false: no master yet
  bool win95Delete;   // the platform deletes held files as Windows 95 does
};

void PrintTo(const AtOnceCase& c, std::ostream* out) { *out << c.name; }

// The passes of "commands.log" in the order their commands ran, one entry for
// each run of lines of one pass; each entry counts that run's lines.
std::vector<std::pair<std::string, int>> PassBlocks(const std::string& log) {
  std::vector<std::pair<std::string, int>> blocks;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::string pass = line.substr(0, line.find(' '));
    if (blocks.empty() || blocks.back().first != pass) blocks.emplace_back(pass, 0);
    ++blocks.back().second;
  }
  return blocks;
}

class PassesAtOnce : public testing::TestWithParam<AtOnceCase> {};

constexpr int kTrials = 25;
constexpr int kCommandsOfAPass = 14;

// Seen directly: between the first command of a pass and the end of its last,
// no command of another pass begins or ends.
TEST_P(PassesAtOnce, RunOneAtATimeAndTheLauncherFilesStayWhole) {
  const AtOnceCase& c = GetParam();
  int interleaved = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    PassFolder scratch;
    if (c.editedMaster) e2e::WriteFileBytes(scratch.folder.File("_EF95.LCF"), kEditedMaster);
    std::vector<int> codes = scratch.PassesAtOnce(c.passes, scratch.RecordedOptions(c.win95Delete));
    scratch.ExpectWholePasses(codes, c.editedMaster ? kEditedMaster : kLauncherFile);
    std::vector<std::pair<std::string, int>> blocks = PassBlocks(scratch.Read("commands.log"));
    bool oneBlockEach = blocks.size() == c.passes;
    for (const auto& block : blocks) oneBlockEach = oneBlockEach && block.second == 2 * kCommandsOfAPass;
    if (!oneBlockEach) ++interleaved;
  }
  EXPECT_EQ(interleaved, 0) << "of " << kTrials << " trials";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PassesAtOnce,
    testing::Values(AtOnceCase{"two_first_runs", 2, false, false},
                    AtOnceCase{"four_first_runs", 4, false, false},
                    AtOnceCase{"two_with_an_edited_master", 2, true, false},
                    AtOnceCase{"four_with_an_edited_master", 4, true, false},
                    AtOnceCase{"four_first_runs_win95_delete", 4, false, true},
                    AtOnceCase{"four_with_an_edited_master_win95_delete", 4, true, true}),
    [](const testing::TestParamInfo<AtOnceCase>& param) { return std::string(param.param.name); });

// An interpreter that kills the pass that started it: the pass dies holding
// the lock and leaves the lock file behind, which must not stop the next one.
TEST_F(ConcurrentPasses, ALockFileLeftByAKilledPassDoesNotBlockTheNext) {
  std::string killer = folder.File("killer.sh");
  e2e::WriteFileBytes(killer, "#!/bin/sh\nkill -9 $PPID\n");
  chmod(killer.c_str(), 0755);
  EXPECT_EQ(e2e::Run({e2e::BinPath("handover")}, Options(killer)).exitCode, 128 + SIGKILL);
  ASSERT_TRUE(Exists(kLockFile));

  ExpectWholePasses(PassesAtOnce(1), kLauncherFile);
}

// Text the tool wrote on its terminal, the terminal's control sequences left out.
std::string TextShown(const std::string& terminalBytes) {
  std::string text;
  for (std::size_t i = 0; i < terminalBytes.size(); ++i) {
    if (terminalBytes[i] != '\x1b') {
      text += terminalBytes[i];
      continue;
    }
    // ESC [ parameters, then one final letter.
    for (++i; i < terminalBytes.size() && !std::isalpha(static_cast<unsigned char>(terminalBytes[i]));) ++i;
  }
  return text;
}

class HeldLock : public testing::TestWithParam<bool>, public PassFolder {};

// The test holds the lock itself: the pass started meanwhile runs no command
// and says that it waits; once the lock is let go it runs whole.
TEST_P(HeldLock, APassWaitsWithoutACommandAndRunsWholeOnceItIsLetGo) {
  HANDLE holder = HoldLock();
  e2e::RunResult pass;
  std::thread waiter([&] { pass = e2e::Run({e2e::BinPath("handover")}, RecordedOptions(GetParam())); });
  Sleep(2000);
  EXPECT_FALSE(Exists("commands.log")) << "a command ran while another held the lock";
  UnlockFile(holder, 0, 0, 1, 0);
  CloseHandle(holder);
  waiter.join();
  ExpectWholePasses({pass.exitCode}, kLauncherFile);
  std::vector<std::pair<std::string, int>> blocks = PassBlocks(Read("commands.log"));
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].second, 2 * kCommandsOfAPass);
  EXPECT_NE(TextShown(pass.out).find("Waiting for another pass in this folder to end"),
            std::string::npos)
      << pass.out;
}

INSTANTIATE_TEST_SUITE_P(Delete, HeldLock, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "AsWindows95" : "AsNT");
                         });

// A read-only lock file left behind (copied from a CD-ROM, say) still locks:
// the pass, run as a user whom the file's permissions bind, opens it for
// reading and waits for the holder all the same.
TEST_F(ConcurrentPasses, AReadOnlyLeftoverLockFileStillLocks) {
  e2e::WriteFileBytes(folder.File(kLockFile), "");
  ASSERT_EQ(chmod(folder.File(kLockFile).c_str(), 0444), 0);
  for (const char* name : {"", "registry.reg", "KNXSETUP.EXE"}) {
    ASSERT_EQ(chmod(folder.File(name).c_str(), 0777), 0) << name;
  }
  HANDLE holder = HoldLock();
  e2e::RunResult pass;
  std::thread waiter([&] { pass = e2e::Run(e2e::UnprivilegedHandover(), RecordedOptions(false)); });
  Sleep(1500);
  EXPECT_FALSE(Exists("commands.log")) << "a command ran while another held the lock";
  CloseHandle(holder);
  waiter.join();
  ExpectWholePasses({pass.exitCode}, kLauncherFile);
  EXPECT_EQ(PassBlocks(Read("commands.log")).size(), 1u);
}

// A holder that never lets go: after a minute the pass gives up with its
// message and ERROR_LOCK_VIOLATION, having run no command and made no file.
// Where the run of the tests sets HANDOVER_TEST_LOCK_BOUND (the test preset
// sanitize does: the native one waits the minute), the pass gets that shorter
// bound, in milliseconds, instead.
TEST_F(ConcurrentPasses, APassGivesUpAfterAMinuteWithoutACommand) {
  e2e::RunOptions options = RecordedOptions(false);
  DWORD bound = 60000;
  if (const char* shorter = std::getenv("HANDOVER_TEST_LOCK_BOUND")) {
    bound = static_cast<DWORD>(std::strtoul(shorter, nullptr, 10));
    options.env.push_back(std::string("HANDOVER_TEST_LOCK_BOUND=") + shorter);
  }
  HANDLE holder = HoldLock();
  DWORD started = GetTickCount();
  e2e::RunResult pass = e2e::Run({e2e::BinPath("handover")}, options);
  DWORD waited = GetTickCount() - started;
  CloseHandle(holder);
  EXPECT_EQ(pass.exitCode, 33);
  EXPECT_GE(waited, bound);
  EXPECT_LT(waited, bound + 2000);
  e2e::VtScreen screen(80, 25, '#');
  screen.Play(pass.out);
  const std::string waiting = "Waiting for another pass in this folder to end";
  const std::string gaveUp = "Another pass in this folder still holds _EF95.LCK: nothing was done";
  EXPECT_EQ(screen.rows[0].substr(0, waiting.size() + 1), waiting + "#") << pass.out;
  EXPECT_EQ(screen.rows[1].substr(0, gaveUp.size() + 1), gaveUp + "#") << pass.out;
  for (const char* name : {"commands.log", "tsl_temp.txt", "_EF95.LCH", "_EF95.LCF", "EF95.LCF"}) {
    EXPECT_FALSE(Exists(name)) << name;
  }
}

}  // namespace
