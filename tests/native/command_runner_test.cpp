// Running one command text: what the interpreter receives and what comes back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "command_runner.h"
#include "recording.h"

namespace {

TEST(RunCommand, HandsTheTextWholeAfterTheProgramNameAndReturnsTheExitCode) {
  e2e::ScratchDir folder;
  std::string records = e2e::RecordInto(folder);
  setenv("RECORD_EXIT", "7", 1);
  std::string longText = "/C echo " + std::string(400, 'x') + "> f";
  CommandResult result = RunCommand(longText);
  unsetenv("RECORD_EXIT");
  EXPECT_EQ(result.startError, 0u);
  EXPECT_EQ(result.exitCode, 7);
  std::vector<e2e::Recorded> seen = e2e::ReadRecords(records);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].argv0, "-");
  EXPECT_EQ(seen[0].argv1, longText);
}

TEST(RunCommand, FindsTheInterpreterUnderALowerCaseName) {
  e2e::ScratchDir folder;
  std::string records = e2e::RecordInto(folder);
  unsetenv("COMSPEC");
  setenv("comspec", e2e::BinPath("recorder").c_str(), 1);
  EXPECT_EQ(RunCommand("/C rem").startError, 0u);
  EXPECT_EQ(e2e::RecordedCommands(records), std::vector<std::string>{"/C rem"});
  unsetenv("comspec");
}

TEST(RunCommand, WithoutComspecNothingRuns) {
  unsetenv("COMSPEC");
  unsetenv("comspec");
  CommandResult result = RunCommand("/C rem");
  EXPECT_NE(result.startError, 0u);
}

// The longest text is handed over whole; a longer one is refused, never cut short.
TEST(RunCommand, TakesATextOfItsCapacityWholeAndRefusesALongerOne) {
  e2e::ScratchDir folder;
  std::string records = e2e::RecordInto(folder);
  std::string longest = "/C rem " + std::string(kCommandCapacity - 7, 'x');
  EXPECT_EQ(RunCommand(longest).startError, 0u);
  CommandResult result = RunCommand(longest + "x");
  EXPECT_EQ(result.startError, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(e2e::RecordedCommands(records), std::vector<std::string>{longest});
}

// A NUL byte would end the command line early and cut the command short.
TEST(RunCommand, RefusesATextHoldingANulByte) {
  e2e::ScratchDir folder;
  std::string records = e2e::RecordInto(folder);
  CommandResult result = RunCommand(std::string_view("/C echo a\0 /f", 13));
  EXPECT_EQ(result.startError, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(e2e::Exists(records));
}

}  // namespace
