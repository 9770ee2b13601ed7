// Reading the registry listing back: the line rules, seen on InstallFolder.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "install_folder.h"
#include "temp_folder.h"

namespace {

const std::string kValueLead = "    ef_folder\tREG_SZ\t";  // 21 characters before the data

// The listing reg.exe writes for the value, every line ended by `end`.
std::string Listing(const std::string& folder, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line :
       {std::string(), std::string("! REG.EXE VERSION 3.0"), std::string(),
        std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quelbrook Media\\QM Games\\Ironholder "
                    "Warfare The Silver Ledger"),
        kValueLead + folder, std::string()}) {
    text += line + end;
  }
  return text;
}

// Lines 1 to 4 as given, then the value line with `folder`, all ended by CR LF.
std::string AfterLines(const std::string& firstFour, const std::string& folder) {
  return firstFour + kValueLead + folder + "\r\n";
}

const std::string kFolder179 = "C:\\" + std::string(176, 'F');
const std::string k230 = std::string(230, 'x');

struct LineCase {
  const char* what;
  std::string file;
  std::string folder;            // InstallFolder afterwards
  std::int32_t lines;            // lines read
  std::string firstLine;         // slot 1
  bool cut = false;              // InstallFolderCut: line 5 was longer than 200
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

class LineRules : public testing::TestWithParam<LineCase> {};

TEST_P(LineRules, GiveTheFolder) {
  const LineCase& c = GetParam();
  unit::TempFolder folder;
  ASSERT_TRUE(ReadQueryFile(BoundedText<255>(folder.Write("tsl_temp.txt", c.file))));
  EXPECT_EQ(InstallFolder.View(), c.folder);
  EXPECT_EQ(QueryLineCount, c.lines);
  EXPECT_EQ(QueryLines[0].View(), c.firstLine);
  EXPECT_EQ(InstallFolderCut, c.cut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineRules,
    testing::Values(
        LineCase{"plain_listing", Listing("C:\\Games\\Ironholder"), "C:\\Games\\Ironholder", 6, ""},
        LineCase{"folder_of_179", Listing(kFolder179), kFolder179, 6, ""},
        LineCase{"blanks_tabs_backslash_kept", Listing(" C:\\My Games \t\\ \t\\"),
                 " C:\\My Games \t\\ \t\\", 6, ""},
        LineCase{"value_line_of_21_is_empty", Listing(""), "", 6, ""},
        LineCase{"value_line_of_22_gives_its_last", Listing("Z"), "Z", 6, ""},
        LineCase{"value_line_of_230_cut_at_200", Listing(k230), k230.substr(0, 179), 6, "", true},
        LineCase{"value_line_of_201_cut", Listing(kFolder179 + "\\"), kFolder179, 6, "", true},
        LineCase{"value_line_of_200_ending_the_file", "1\n2\n3\n4\n" + kValueLead + kFolder179,
                 kFolder179, 5, "1"},
        LineCase{"lf_only", Listing("C:\\Lf", "\n"), "C:\\Lf", 6, ""},
        LineCase{"cr_only", Listing("C:\\Cr", "\r"), "C:\\Cr", 6, ""},
        LineCase{"lf_cr_is_two_ends", AfterLines("1\n\r3\r\n4\r\n", "C:\\Two"), "C:\\Two", 5, "1"},
        // Line 1 ends with CR at byte 256 and LF at byte 257: one line end across refills.
        LineCase{"cr_lf_across_refills", AfterLines(std::string(255, 'a') + "\r\n2\r\n3\r\n4\r\n", "C:\\X"),
                 "C:\\X", 5, std::string(200, 'a')},
        LineCase{"long_line_over_three_refills", AfterLines(std::string(600, 'b') + "\n2\n3\n4\n", "D:\\"),
                 "D:\\", 5, std::string(200, 'b')},
        LineCase{"empty_file_one_empty_slot", "", "", 1, ""},
        LineCase{"ctrl_z_at_line_3_ends_after_2", "\r\nline 2\r\n\x1a" "3\r\n4\r\n" + kValueLead +
                     "C:\\No\r\n", "", 2, ""},
        LineCase{"ctrl_z_after_a_bare_cr", "1\r\x1a\r\n3\r\n4\r\n" + kValueLead + "C:\\No\r\n",
                 "", 1, "1"},
        LineCase{"ctrl_z_inside_a_line_kept", Listing("C:\\A\x1a" "B\x1a"), "C:\\A\x1a" "B\x1a", 6, ""},
        LineCase{"ctrl_z_as_first_byte_kept", "\x1a" + Listing("C:\\First"), "C:\\First", 6, "\x1a"},
        LineCase{"bytes_as_they_are", Listing(std::string("C:\\Spi\xDC" "le\0\xFF", 10)),
                 std::string("C:\\Spi\xDC" "le\0\xFF", 10), 6, ""},
        LineCase{"no_line_end_at_the_end", "1\r\n2\r\n3\r\n4\r\n" + kValueLead + "E:\\Last",
                 "E:\\Last", 5, "1"},
        LineCase{"reading_stops_after_ten", Listing("C:\\Ten") + std::string(20, '\n'),
                 "C:\\Ten", 10, ""},
        LineCase{"fewer_than_five_lines", "1\r\n2\r\n3\r\n", "", 3, "1"}),
    [](const testing::TestParamInfo<LineCase>& param) { return param.param.what; });

TEST(ReadQueryFile, AMissingFileChangesNothing) {
  unit::TempFolder folder;
  ASSERT_TRUE(ReadQueryFile(BoundedText<255>(folder.Write("tsl_temp.txt", Listing("C:\\Kept")))));
  EXPECT_FALSE(ReadQueryFile(BoundedText<255>(folder.File("absent.txt"))));
  EXPECT_EQ(InstallFolder.View(), "C:\\Kept");
  EXPECT_EQ(QueryLineCount, 6);
}

TEST(ReadQueryFile, ClosesTheFileBeforeReturning) {
  unit::TempFolder folder;
  BoundedText<255> name(folder.Write("tsl_temp.txt", Listing("C:\\Once")));
  ASSERT_TRUE(ReadQueryFile(name));
  // Opened without sharing: a second open succeeds only if the first handle is closed.
  EXPECT_TRUE(ReadQueryFile(name));
}

}  // namespace
