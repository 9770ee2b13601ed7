// The tests' listing tool (listing_reg.cpp) against Wine's own reg.exe: for
// a value recorded as Unicode, the data of the tool's line 5 from column 22
// are the bytes of reg.exe's data on line 3, both redirected by cmd.exe on
// this console, so the tool can't drift from reg.exe's encoding.
#include <gtest/gtest.h>

#include <string>

#include "temp_folder.h"
#include "wine_support.h"

namespace {

constexpr const char* kKey = "SOFTWARE\\Handover Tests\\Listing";

struct ValueCase {
  const char* label;
  const wchar_t* value;
  const char* consolePageBytes;  // the value in code page 437, reg.exe's '?' for a missing character
};

void PrintTo(const ValueCase& valueCase, std::ostream* out) { *out << valueCase.label; }

class ListingTool : public testing::TestWithParam<ValueCase> {};

// The data of `listing` from column `column` of line `line` (both from 1), to its CR.
std::string DataOf(const std::string& listing, int line, std::size_t column) {
  std::size_t at = 0;
  for (int skipped = 1; skipped < line && at != std::string::npos; ++skipped) {
    at = listing.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos || at + column - 1 > listing.size()) return "(no line " + std::to_string(line) + ")";
  std::string rest = listing.substr(at + column - 1);
  return rest.substr(0, rest.find('\r'));
}

TEST_P(ListingTool, WritesTheValueInTheBytesOfWinesRegExe) {
  const ValueCase& valueCase = GetParam();
  ASSERT_EQ(GetConsoleOutputCP(), 437u) << "the cases hold code page 437's bytes";
  wine_test::SetUnicodeValue(kKey, "ef_folder", valueCase.value);
  unit::TempFolder scratch;
  std::string query = std::string(" query \"HKEY_LOCAL_MACHINE\\") + kKey + "\" /v ef_folder";

  std::string wines = wine_test::InterpreterOutput("reg.exe" + query, scratch.File(""));
  std::string tools;
  {
    wine_test::ListingToolFirst listingTool;
    tools = wine_test::InterpreterOutput("reg.exe" + query, scratch.File(""));
  }

  const std::string prefix = "    ef_folder    REG_SZ    ";
  std::string winesData = DataOf(wines, 3, 1);
  ASSERT_EQ(winesData.compare(0, prefix.size(), prefix), 0) << wines;
  EXPECT_EQ(winesData.substr(prefix.size()), valueCase.consolePageBytes) << wines;
  EXPECT_EQ(DataOf(tools, 5, 22), winesData.substr(prefix.size())) << tools;
}

INSTANTIATE_TEST_SUITE_P(
    Values, ListingTool,
    testing::Values(ValueCase{"Ascii", L"C:\\Games\\Ironholder\\", "C:\\Games\\Ironholder\\"},
                    ValueCase{"UmlautInBothPages", L"C:\\Spiele\\\u00dcbung\\", "C:\\Spiele\\\x9a" "bung\\"},
                    ValueCase{"OmegaOnlyTheConsolePageHolds", L"C:\\Spiele\\\u03a9mega\\",
                              "C:\\Spiele\\\xea" "mega\\"},
                    ValueCase{"EuroSignTheConsolePageLacks", L"C:\\Spiele\\\u20acuro\\",
                              "C:\\Spiele\\?uro\\"}),
    [](const testing::TestParamInfo<ValueCase>& param) { return param.param.label; });

}  // namespace
