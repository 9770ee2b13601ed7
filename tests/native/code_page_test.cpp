// The folder text of a listing, turned from the console's output code page
// into the ANSI one, over the POSIX layer's pages (HANDOVER_CODE_PAGES).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "code_page.h"

namespace {

struct PageCase {
  const char* name;
  const char* pages;      // the console's output code page and the ANSI one
  std::string listed;     // the bytes as the listing holds them
  bool converts;
  std::string ansi;       // the bytes for the command line
  std::size_t capacity = 200;
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

class ListingText : public testing::TestWithParam<PageCase> {
 protected:
  void TearDown() override { unsetenv("HANDOVER_CODE_PAGES"); }
};

TEST_P(ListingText, ComesOutInTheAnsiPageOrIsRefused) {
  const PageCase& c = GetParam();
  setenv("HANDOVER_CODE_PAGES", c.pages, 1);
  char ansi[200] = {};
  std::size_t length = 999;
  ASSERT_EQ(ConsoleTextToAnsi(c.listed, ansi, c.capacity, length), c.converts);
  if (c.converts) {
    EXPECT_EQ(std::string(ansi, length), c.ansi);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListingText,
    testing::Values(
        PageCase{"ascii", "437:1252", "C:\\Games\\Iron holder\\", true, "C:\\Games\\Iron holder\\"},
        PageCase{"empty", "437:1252", "", true, ""},
        // U with diaeresis is 0x9A in pages 437 and 850, 0xDC in 1252.
        PageCase{"umlaut_437", "437:1252", "C:\\\x9A" "bung", true, "C:\\\xDC" "bung"},
        PageCase{"umlaut_850", "850:1252", "C:\\\x9A" "bung", true, "C:\\\xDC" "bung"},
        // C with cedilla is 0x80 in pages 437 and 850, the lowest byte outside
        // ASCII, and 0xC7 in 1252 (where 0x80 is the euro sign).
        PageCase{"cedilla_437", "437:1252", "C:\\JEUX\\FRAN\x80" "AIS", true,
                 "C:\\JEUX\\FRAN\xC7" "AIS"},
        PageCase{"cedilla_850", "850:1252", "C:\\JEUX\\FRAN\x80" "AIS", true,
                 "C:\\JEUX\\FRAN\xC7" "AIS"},
        // A folder of one letter converts to a single byte.
        PageCase{"one_letter", "437:1252", "\x9A", true, "\xDC"},
        PageCase{"same_pages_unchanged", "1252:1252", "C:\\\x80\x9A", true, "C:\\\x80\x9A"},
        // Light shade (0xB0) and alpha (0xE0) of page 437 are not in 1252: the
        // conversion would put the default character there.
        PageCase{"shade_not_in_ansi", "437:1252", "C:\\\xB0", false, ""},
        PageCase{"alpha_not_in_ansi", "437:1252", "C:\\\xE0", false, ""},
        PageCase{"page_without_a_table", "1250:1252", "C:\\\x9A", false, ""},
        PageCase{"ascii_in_any_pages", "1250:1252", "C:\\Games", true, "C:\\Games"},
        // The double-byte pages: 表 is B1 ED in 936 and AA ED in 950; katakana
        // so (83 5C in 932) is not in 1252; a lead byte alone is no letter.
        PageCase{"double_byte_same_pages", "932:932", "C:\\\x94\x5C\x95\x5C", true, "C:\\\x94\x5C\x95\x5C"},
        PageCase{"double_byte_936_to_950", "936:950", "C:\\\xB1\xED\\", true, "C:\\\xAA\xED\\"},
        PageCase{"katakana_not_in_1252", "932:1252", "C:\\\x83\x5C", false, ""},
        PageCase{"lone_lead_byte_not_in_1252", "932:1252", "C:\\\x94", false, ""},
        PageCase{"too_long_for_the_room", "437:1252", "ab\x9A", false, "", 2},
        PageCase{"just_fits", "437:1252", "ab\x9A", true, "ab\xDC", 3}),
    [](const testing::TestParamInfo<PageCase>& param) { return std::string(param.param.name); });

}  // namespace
