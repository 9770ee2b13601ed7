// The registration commands as the interpreter receives them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "edition_registration.h"
#include "install_folder.h"
#include "recording.h"

namespace {

const std::string kAdd =
    "/C reg.exe add \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition\" /v ";
const std::string kShardline = kAdd + "ShardlineInstalled /t REG_DWORD /d 0x1 /f";
const std::string kVexwall = kAdd + "VexwallInstalled /t REG_DWORD /d 0x1 /f";

std::vector<std::string> Register(const std::string& folder) {
  e2e::ScratchDir scratch;
  std::string records = e2e::RecordInto(scratch);
  InstallFolder.Assign(folder);
  bool writesFailed = false;
  RegisterEdition(writesFailed);
  return e2e::RecordedCommands(records);
}

struct CommandCase {
  const char* name;
  std::string folder;
  std::string folderData;    // what stands between the quotes of the FolderPath command
  std::size_t folderLength;  // length of the FolderPath command
  std::size_t installLength;
};

// Test names and failure messages show the case by its name.
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class StringCommands : public testing::TestWithParam<CommandCase> {};

TEST_P(StringCommands, CarryTheFolderWholeAndInTableOrder) {
  const CommandCase& c = GetParam();
  std::vector<std::string> commands = Register(c.folder);
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[0], kAdd + "FolderPath /t REG_SZ /d \"" + c.folderData + "\" /f");
  EXPECT_EQ(commands[1], kAdd + "InstallPath /t REG_SZ /d \"" + c.folder + "\\EF95.EXE\" /f");
  EXPECT_EQ(commands[0].size(), c.folderLength);
  EXPECT_EQ(commands[1].size(), c.installLength);
  EXPECT_EQ(commands[2], kShardline);
  EXPECT_EQ(commands[3], kVexwall);
}

std::string Chars(std::size_t n, char c = 'f') { return std::string(n, c); }

INSTANTIATE_TEST_SUITE_P(
    Cases, StringCommands,
    testing::Values(
        CommandCase{"twenty", "C:\\Games\\Ironholders", "C:\\Games\\Ironholders", 135, 145},
        CommandCase{"one_backslash", "C:\\G\\", "C:\\G\\\\", 111 + 6 + 4, 112 + 5 + 13},
        CommandCase{"two_backslashes", "C:\\G\\\\", "C:\\G\\\\\\\\", 111 + 8 + 4, 112 + 6 + 13},
        CommandCase{"inner_backslashes_single", "a\\\\b", "a\\\\b", 111 + 4 + 4, 112 + 4 + 13},
        CommandCase{"hundred_twenty_eight", Chars(128), Chars(128), 243, 253},
        CommandCase{"hundred_thirty_eight", Chars(138), Chars(138), 253, 263},
        CommandCase{"longest_all_backslashes", Chars(179, '\\'), Chars(358, '\\'), 473, 304},
        CommandCase{"shell_characters", "C:\\A&B^C!D(E)F", "C:\\A&B^C!D(E)F", 129, 139}),
    [](const testing::TestParamInfo<CommandCase>& param) { return std::string(param.param.name); });

TEST(FolderRefusal, LeavesOnlyTheTwoFixedCommands) {
  for (const std::string& folder :
       {std::string("C:\\100%"), std::string("C:\\say \"hi\""), std::string("C:\\a\0b", 6),
        std::string("")}) {
    EXPECT_FALSE(FolderCanBeQuoted(folder)) << folder;
    EXPECT_EQ(Register(folder), (std::vector<std::string>{kShardline, kVexwall})) << folder;
  }
}

}  // namespace
