// The console end to end: the real tool on a pseudo-terminal (or none), with
// the terminal's bytes played back on a small VT screen to see what a user sees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "recording.h"
#include "vt_screen.h"

namespace {

class ConsolePass : public testing::Test {
 protected:
  e2e::RunOptions Options(const std::string& comspec) {
    e2e::RunOptions options;
    options.cwd = folder.Path();
    options.env = e2e::BaseEnv();
    options.env.push_back("COMSPEC=" + comspec);
    options.env.push_back("RECORD_FILE=" + records);
    return options;
  }

  // The terminal as the user had it (full of old text), after the run.
  e2e::VtScreen Shown(const e2e::RunResult& run) {
    e2e::VtScreen screen(80, 25, '#');
    screen.Play(run.out);
    return screen;
  }

  e2e::ScratchDir folder;
  std::string records = folder.File("records");
};

// Both clears erase in the terminal's own colours, and leave them in effect:
// the interpreter's text between them (the del of a missing live copy says
// so), and the shell's prompt after the pass, must not be drawn black on black.
// The setup tool is there, so that every step of the pass succeeds.
TEST_F(ConsolePass, LeavesTheTerminalBlankWithTheCursorTopLeft) {
  e2e::InstallProgram(e2e::BinPath("fake_setup"), folder.Path(), "KNXSETUP.EXE");
  e2e::RunOptions options = Options(e2e::BinPath("cmd"));
  options.env.push_back("HANDOVER_REGISTRY=" + folder.File("registry.reg"));
  e2e::WriteFileBytes(folder.File("registry.reg"), e2e::RegistryWithFolder());
  options.terminal = true;
  e2e::RunResult run = e2e::Run({e2e::BinPath("handover")}, options);
  EXPECT_EQ(run.exitCode, 0);
  e2e::VtScreen screen = Shown(run);
  EXPECT_TRUE(screen.Blank()) << run.out;
  EXPECT_EQ(screen.x, 0);
  EXPECT_EQ(screen.y, 0);
  EXPECT_NE(run.out.find("no such file: EF95.LCF"), std::string::npos) << run.out;
  EXPECT_EQ(screen.eraseColours, (std::vector<std::string>{"39;49", "39;49"})) << run.out;
  EXPECT_EQ(screen.blackOnBlack, 0u) << run.out;
  EXPECT_EQ(screen.foreground, 39);
  EXPECT_EQ(screen.background, 49);
}

// The registry query leaves no listing here, so the tool writes its message
// on the console it cleared: there, not on standard output.
class ConsoleMessage : public ConsolePass, public testing::WithParamInterface<bool> {};

TEST_P(ConsoleMessage, ShowsTopLeftOnTheClearedTerminal) {
  bool redirected = GetParam();
  e2e::RunOptions options = Options(e2e::BinPath("recorder"));
  options.terminal = true;
  if (redirected) options.stdoutFile = folder.File("out.txt");
  e2e::RunResult run = e2e::Run({e2e::BinPath("handover")}, options);
  EXPECT_EQ(run.exitCode, 1);
  e2e::VtScreen screen = Shown(run);
  std::string message = "Error opening file tsl_temp.txt";
  std::string cause = "The registry query ran, but its listing could not be opened: I/O error 2";
  EXPECT_EQ(screen.rows[0], message + std::string(80 - message.size(), ' ')) << run.out;
  EXPECT_EQ(screen.rows[1], cause + std::string(80 - cause.size(), ' ')) << run.out;
  screen.rows.erase(screen.rows.begin(), screen.rows.begin() + 2);
  EXPECT_TRUE(screen.Blank()) << run.out;
  EXPECT_EQ(screen.x, 0);
  EXPECT_EQ(screen.y, 2);
  if (redirected) {
    EXPECT_EQ(e2e::ReadFileBytes(folder.File("out.txt")), "");
  }
}

INSTANTIATE_TEST_SUITE_P(StandardOutput, ConsoleMessage, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "InAFile" : "OnTheTerminal");
                         });

TEST_F(ConsolePass, WithoutATerminalEndsWithTheMessageBeforeAnyCommand) {
  e2e::RunOptions options = Options(e2e::BinPath("recorder"));
  options.noTerminal = true;
  e2e::RunResult run = e2e::Run({e2e::BinPath("handover")}, options);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "No way to get the console handle\r\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(e2e::Exists(records));
}

// Standard error on a full disk (nothing stored), or in a file that may grow
// to 10 bytes only (a short write: 10 of the line's 34 bytes stored).
class UnwritableMessage : public ConsolePass, public testing::WithParamInterface<bool> {};

TEST_P(UnwritableMessage, EndsWithTheFatalReport) {
  e2e::RunOptions options = Options(e2e::BinPath("recorder"));
  options.noTerminal = true;
  bool shortWrite = GetParam();
  options.stderrFile = shortWrite ? folder.File("stderr.txt") : "/dev/full";
  if (shortWrite) options.fileSizeLimit = 10;
  e2e::RunResult run = e2e::Run({e2e::BinPath("handover")}, options);
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.out.rfind("Runtime error 101 at 0x", 0), 0u) << run.out;
  EXPECT_FALSE(e2e::Exists(records));
  if (shortWrite) {
    EXPECT_EQ(e2e::ReadFileBytes(options.stderrFile), "No way to ");
  }
}

INSTANTIATE_TEST_SUITE_P(Writes, UnwritableMessage, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "Short" : "Failed");
                         });

}  // namespace
