// Looking up a variable in an environment block.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "command_runner.h"

namespace {

// Builds a block from entries: each gets its NUL, and one more NUL ends it.
std::string Block(std::initializer_list<std::string> entries) {
  std::string block;
  for (const std::string& entry : entries) {
    block += entry;
    block += '\0';
  }
  block += '\0';
  return block;
}

struct LookupCase {
  const char* name;
  std::string block;
  std::string wanted;
  std::string value;
};

// Test names and failure messages show the case by its name.
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class EnvironmentLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(EnvironmentLookup, FindsTheValue) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(FindEnvironmentValue(c.block.c_str(), c.wanted).View(), c.value);
}

const std::string kLong255 = "COMSPEC=" + std::string(247, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentLookup,
    testing::Values(
        LookupCase{"exact", Block({"A=1", "COMSPEC=C:\\cmd.exe"}), "COMSPEC", "C:\\cmd.exe"},
        LookupCase{"lower_case_entry", Block({"comspec=low"}), "COMSPEC", "low"},
        LookupCase{"lower_case_wanted", Block({"ComSpec=mixed"}), "comspec", "mixed"},
        LookupCase{"absent", Block({"PATH=/bin"}), "COMSPEC", ""},
        LookupCase{"empty_block", Block({}), "COMSPEC", ""},
        LookupCase{"only_a_to_z_fold", Block({"\xe4X=latin"}), "\xc4X", ""},
        LookupCase{"punctuation_not_folded", Block({"A[=1"}), "A{", ""},
        LookupCase{"equals_first_never_matches", Block({"=C:=C:\\", "=COMSPEC=x"}), "", ""},
        LookupCase{"equals_first_skipped", Block({"=COMSPEC=x", "COMSPEC=y"}), "COMSPEC", "y"},
        LookupCase{"no_equals_is_empty_name", Block({"COMSPEC", "COMSPEC=z"}), "COMSPEC", "z"},
        LookupCase{"value_holds_equals", Block({"COMSPEC=a=b=c"}), "COMSPEC", "a=b=c"},
        LookupCase{"empty_value", Block({"COMSPEC=", "COMSPEC=later"}), "COMSPEC", ""},
        LookupCase{"first_of_case_twins_wins", Block({"Comspec=first", "COMSPEC=second"}),
                   "COMSPEC", "first"},
        LookupCase{"prefix_name_no_match", Block({"COMSPECX=1", "COMSPE=2"}), "COMSPEC", ""},
        LookupCase{"value_cut_to_247", Block({kLong255 + "tail"}), "COMSPEC",
                   std::string(247, 'x')},
        LookupCase{"name_cut_before_split", Block({std::string(255, 'N') + "=v"}),
                   std::string(255, 'N'), ""},
        LookupCase{"long_entry_then_match",
                   Block({"LONG=" + std::string(400, 'y'), "COMSPEC=ok"}), "COMSPEC", "ok"}),
    [](const testing::TestParamInfo<LookupCase>& param) { return std::string(param.param.name); });

// Each of the 26 letters, the entry's name in one case and the name looked up
// in the other, both ways round.
TEST(EnvironmentLookup, FoldsEveryLetterBothWays) {
  for (char lower = 'a'; lower <= 'z'; ++lower) {
    const char upper = static_cast<char>(lower - 'a' + 'A');
    for (std::pair<char, char> entryAndWanted : {std::pair(lower, upper), std::pair(upper, lower)}) {
      std::string block = Block({std::string("N") + entryAndWanted.first + "=found"});
      std::string wanted = std::string("N") + entryAndWanted.second;
      EXPECT_EQ(FindEnvironmentValue(block.c_str(), wanted).View(), "found")
          << "entry N" << entryAndWanted.first << ", looked up as " << wanted;
    }
  }
}

TEST(EnvironmentValue, ReadsTheProcessEnvironmentWithoutRegardToCase) {
  EXPECT_FALSE(GetEnvironmentValue("pAtH").Empty());
  EXPECT_TRUE(GetEnvironmentValue("HANDOVER_SURELY_NOT_SET_4711").Empty());
}

}  // namespace
