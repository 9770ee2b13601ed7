// The width rule of the tool's own console texts: lines of at most 79
// characters, joined by CR LF, broken between words.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console_texts.h"

namespace {

struct WidthCase {
  const char* name;
  std::string text;
  std::size_t room;
  bool fits;
};

void PrintTo(const WidthCase& c, std::ostream* out) { *out << c.name; }

class ConsoleTextWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(ConsoleTextWidth, FitsOnlyLinesOfAtMost79Characters) {
  const WidthCase& c = GetParam();
  EXPECT_EQ(ConsoleLinesFit(c.text, c.room), c.fits);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ConsoleTextWidth,
    testing::Values(WidthCase{"one_line_of_79", std::string(79, 'x'), 0, true},
                    WidthCase{"one_line_of_80", std::string(80, 'x'), 0, false},
                    WidthCase{"second_line_of_80", "ab\r\n" + std::string(80, 'x'), 0, false},
                    WidthCase{"two_lines_of_79", std::string(79, 'x') + "\r\n" + std::string(79, 'y'), 0, true},
                    WidthCase{"room_fills_the_last_line", "error " + std::string(68, 'x'), 5, true},
                    WidthCase{"room_overflows_the_last_line", "error " + std::string(69, 'x'), 5, false},
                    WidthCase{"room_counts_on_the_last_line_only", std::string(79, 'x') + "\r\nerror ", 5, true},
                    WidthCase{"blank_before_the_break", "ab \r\ncd", 0, false},
                    WidthCase{"blank_after_the_break", "ab\r\n cd", 0, false},
                    WidthCase{"blank_at_the_end_without_room", "error ", 0, false},
                    WidthCase{"lone_line_feed", "ab\ncd", 0, false},
                    WidthCase{"empty_line", "ab\r\n\r\ncd", 0, false}),
    [](const testing::TestParamInfo<WidthCase>& param) { return std::string(param.param.name); });

}  // namespace
