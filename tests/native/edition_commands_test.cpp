// The registration commands as the interpreter receives them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "edition_registration.h"
#include "posix/error_mode.h"
#include "install_folder.h"
#include "recording.h"

namespace {

const std::string kAdd =
    "/C reg.exe add \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition\" /v ";
const std::string kShardline = kAdd + "ShardlineInstalled /t REG_DWORD /d 0x1 /f";
const std::string kVexwall = kAdd + "VexwallInstalled /t REG_DWORD /d 0x1 /f";

// The commands RegisterEdition hands to the interpreter for `folder`, looked
// up in the test's drives (e2e::DrivesFolder).
std::vector<std::string> Register(const std::string& folder) {
  e2e::ScratchDir scratch;
  std::string records = e2e::RecordInto(scratch);
  setenv("HANDOVER_DRIVES", e2e::DrivesFolder().c_str(), 1);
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
  UINT page = kSingleByteAnsiPage;  // the ANSI page the folder is read in
};

// Test names and failure messages show the case by its name.
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class StringCommands : public testing::TestWithParam<CommandCase> {};

// The builders' texts; RegisterEdition hands them over for a folder that is
// there (ThePassRegistersAFolderThatIsThere).
TEST_P(StringCommands, CarryTheFolderWhole) {
  const CommandCase& c = GetParam();
  std::string folderCommand(BuildFolderPathCommand(c.folder, c.page).View());
  std::string installCommand(BuildInstallPathCommand(c.folder, c.page).View());
  EXPECT_EQ(folderCommand, kAdd + "FolderPath /t REG_SZ /d \"" + c.folderData + "\" /f");
  EXPECT_EQ(installCommand, kAdd + "InstallPath /t REG_SZ /d \"" + c.folder + "\\EF95.EXE\" /f");
  EXPECT_EQ(folderCommand.size(), c.folderLength);
  EXPECT_EQ(installCommand.size(), c.installLength);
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
        CommandCase{"shell_characters", "C:\\A&B^C!D(E)F", "C:\\A&B^C!D(E)F", 129, 139},
        // Windows' user-defined rows, lead bytes that glibc's pages lack: in
        // 950 a letter 81 5C, whose 5C is no backslash; in 949 C9 A1, then one.
        CommandCase{"user_defined_row_950", "C:\\G\\\x81\x5C", "C:\\G\\\x81\x5C", 122, 132, 950},
        CommandCase{"user_defined_row_949", "C:\\\xC9\xA1\\", "C:\\\xC9\xA1\\\\", 122, 131, 949}),
    [](const testing::TestParamInfo<CommandCase>& param) { return std::string(param.param.name); });

// The four commands in table order, for a folder that is there; for one that
// is not, or is not named from a root, only the two fixed ones.
TEST(FolderLookup, ThePassRegistersOnlyAFolderThatIsThere) {
  e2e::MakeRecordedFolder("C:\\Games\\Ironholder");
  const std::string folder = "C:\\Games\\Ironholder\\";
  EXPECT_EQ(Register(folder),
            (std::vector<std::string>{kAdd + "FolderPath /t REG_SZ /d \"" + folder + "\\\" /f",
                                      kAdd + "InstallPath /t REG_SZ /d \"" + folder + "\\EF95.EXE\" /f",
                                      kShardline, kVexwall}));
  for (const char* missing : {"C:\\Games\\Gone", "Games\\Ironholder", "Z:\\dev\\null"}) {
    EXPECT_EQ(Register(missing), (std::vector<std::string>{kShardline, kVexwall})) << missing;
  }
}

// The lookup alone runs with critical errors failed, not asked about; every
// command runs in the mode the tool started with, as children inherit it.
TEST(FolderLookup, RunsAloneWithCriticalErrorsFailed) {
  e2e::MakeRecordedFolder("C:\\Games\\Ironholder");
  UINT before = SetErrorMode(0);
  Register("C:\\Games\\Ironholder");
  EXPECT_EQ(posix_layer::ErrorModeAtLastLookup(), SEM_FAILCRITICALERRORS);
  EXPECT_EQ(posix_layer::ErrorModeAtLastStart(), 0u);
  EXPECT_EQ(SetErrorMode(before), 0u);
}

TEST(FolderRefusal, LeavesOnlyTheTwoFixedCommands) {
  for (const std::string& folder :
       {std::string("C:\\100%"), std::string("C:\\say \"hi\""), std::string("C:\\a\0b", 6),
        std::string("")}) {
    EXPECT_FALSE(FolderCanBeQuoted(folder)) << folder;
    EXPECT_EQ(Register(folder), (std::vector<std::string>{kShardline, kVexwall})) << folder;
  }
}

}  // namespace
