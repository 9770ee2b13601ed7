// Two handover.exe passes started at once in one folder under Wine, with
// Wine's cmd.exe and reg.exe (so no folder is found): they run one after the
// other and the launcher files stay whole.
#include <gtest/gtest.h>

#include <string>

#include "launcher_file.h"
#include "temp_folder.h"
#include "wine_support.h"

namespace {

constexpr int kTrials = 5;
constexpr int kPasses = 2;

// Starts handover.exe in `folder` on this program's console, without waiting.
HANDLE StartPass(const std::string& folder) {
  STARTUPINFOA startup{};
  return wine_test::Start(wine_test::HandoverProgram(), "handover.exe", folder, startup);
}

TEST(PassesAtOnceUnderWine, RunOneAfterTheOtherAndLeaveTheLauncherFilesWhole) {
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    unit::TempFolder scratch;
    CopyFileA((wine_test::BinDir() + "\\KNXSETUP.EXE").c_str(),
              scratch.File("KNXSETUP.EXE").c_str(), FALSE);
    HANDLE passes[kPasses] = {};
    for (HANDLE& pass : passes) {
      pass = StartPass(scratch.File(""));
      ASSERT_NE(pass, nullptr);
    }
    for (HANDLE pass : passes) {
      EXPECT_EQ(wine_test::WaitForExit(pass, 60000), wine_test::kFolderNeverFoundExit);
    }
    EXPECT_EQ(scratch.Read("_EF95.LCF"), kLauncherFile);
    EXPECT_EQ(scratch.Read("EF95.LCF"), kLauncherFile);
    EXPECT_FALSE(wine_test::Exists(scratch.File("_EF95.LCH")));
    EXPECT_FALSE(wine_test::Exists(scratch.File("tsl_temp.txt")));
    EXPECT_EQ(scratch.Read("_EF95.LCK"), "");
    EXPECT_TRUE(wine_test::WaitForLines(scratch.File("setup.log"), kPasses, 20.0));
  }
}

}  // namespace
