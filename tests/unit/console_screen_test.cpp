// The console screen's cell rules, read back through the console calls, so
// the same tests hold on a terminal and on a real console.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "console_screen.h"
#include "console_test_screen.h"

#ifndef _WIN32
#include "posix/console_hooks.h"
#endif

namespace {

using console_test::ConsoleCursor;
using console_test::RowAttributes;
using console_test::RowText;
using console_test::StartConsole;

std::string Padded(const std::string& text, int width) {
  return text + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
}

void ExpectCursorAt(int column, int row) {
  EXPECT_EQ(ConsoleState.cursorColumn, column);
  EXPECT_EQ(ConsoleState.cursorRow, row);
  COORD cursor = ConsoleCursor();
  EXPECT_EQ(cursor.X, column - 1);
  EXPECT_EQ(cursor.Y, row - 1);
}

// Every cell of the buffer is a blank in `attribute`.
void ExpectAllBlank(WORD attribute) {
  std::string blankRow(static_cast<std::size_t>(ConsoleState.screenWidth), ' ');
  std::vector<WORD> attributes(static_cast<std::size_t>(ConsoleState.screenWidth), attribute);
  for (int row = 1; row <= ConsoleState.screenHeight; ++row) {
    ASSERT_EQ(RowText(row), blankRow) << "row " << row;
    ASSERT_EQ(RowAttributes(row), attributes) << "row " << row;
  }
}

TEST(InitConsole, TakesTheWholeBufferAsTheWorkArea) {
  StartConsole(80, 25);
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(ConsoleState.outputHandle, &info));
  EXPECT_EQ(ConsoleState.textAttribute, info.wAttributes & 0xFF);
  EXPECT_EQ(ConsoleState.areaLeft, 1);
  EXPECT_EQ(ConsoleState.areaTop, 1);
  EXPECT_EQ(ConsoleState.areaRight, 80);
  EXPECT_EQ(ConsoleState.areaBottom, 25);
  // The flag is the host's: Windows 95 and 98 (and Wine set to them) are not NT.
  OSVERSIONINFOA version;
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExA(&version));
  EXPECT_EQ(ConsoleState.ntFamily, version.dwPlatformId == VER_PLATFORM_WIN32_NT);
}

#ifndef _WIN32
// A fresh process, so the console is made from the terminal here.
TEST(InitConsoleDeathTest, KeptCursorStartsWhereTheTerminalAnswers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InitConsole();
        bool there = ConsoleState.cursorColumn == console_test::kTerminalCursorColumn &&
                     ConsoleState.cursorRow == console_test::kTerminalCursorRow;
        std::exit(there ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}
#endif

// One line written right after a clear on a 20 x 5 buffer.
struct LineCase {
  const char* name;
  std::string text;
  std::vector<std::string> rows;  // the first rows afterwards; the rest are blank
  int column;                     // the cursor afterwards
  int row;
};

// Test names and failure messages show the case by its name.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class WriteLine : public testing::TestWithParam<LineCase> {};

TEST_P(WriteLine, PutsEachCharacterByTheCellRules) {
  const LineCase& line = GetParam();
  StartConsole(20, 5);
  ClearScreen();
  ConsoleWriteLine(line.text);
  for (int row = 1; row <= 5; ++row) {
    std::size_t index = static_cast<std::size_t>(row - 1);
    std::string expected = index < line.rows.size() ? line.rows[index] : "";
    EXPECT_EQ(RowText(row), Padded(expected, 20)) << "row " << row;
  }
  ExpectCursorAt(line.column, line.row);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteLine,
    testing::Values(
        LineCase{"LongTextWrapsOntoTheNextRow", "Error opening file tsl_temp.txt",
                 {"Error opening file t", "sl_temp.txt"}, 1, 3},
        LineCase{"ShortTextEndsOnRowTwo", "ok", {"ok"}, 1, 2},
        LineCase{"TabNulAndOtherControlsTakeOneCell", std::string("a\tb\0c\x1b" "d\x7f\x01\xff", 10),
                 {std::string("a\tb\0c\x1b" "d\x7f\x01\xff", 10)}, 1, 2},
        LineCase{"BellDoesNothing", "a\ab\a", {"ab"}, 1, 2},
        LineCase{"BackspaceMovesWithoutBlanking", "abc\b\bX", {"aXc"}, 1, 2},
        LineCase{"BackspaceInColumnOneDoesNothing", "\b\bab", {"ab"}, 1, 2},
        LineCase{"CarriageReturnGoesToColumnOne", "abc\rX", {"Xbc"}, 1, 2},
        LineCase{"LineFeedKeepsTheColumn", "ab\ncd", {"ab", "  cd"}, 1, 3},
        LineCase{"ExactWidthLeavesAnEmptyRowBelow", std::string(20, 'x'),
                 {std::string(20, 'x'), ""}, 1, 3},
        LineCase{"BackspaceAfterAWrapStaysOnTheNewRow", std::string(20, 'x') + "\b",
                 {std::string(20, 'x')}, 1, 3}),
    [](const testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

TEST(WriteLine, MessageAfterAClearStartsTopLeftAndEndsOnRowTwo) {
  StartConsole(80, 25);
  console_test::FillBuffer('#', 0x07);
  ClearScreen();
  ConsoleWriteLine("Error opening file tsl_temp.txt");
  EXPECT_EQ(RowText(1), Padded("Error opening file tsl_temp.txt", 80));
  EXPECT_EQ(RowText(2), std::string(80, ' '));
  ExpectCursorAt(1, 2);
}

TEST(WriteLine, UsesTheTextAttribute) {
  StartConsole(20, 5);
  ClearScreen();
  ConsoleState.textAttribute = 0x1E;
  ConsoleWriteLine("ab");
  std::vector<WORD> attributes = RowAttributes(1);
  EXPECT_EQ(attributes[0], 0x1E);
  EXPECT_EQ(attributes[1], 0x1E);
  EXPECT_EQ(attributes[2], 0x07);
}

TEST(WriteLine, LineEndOnTheBottomRowScrollsTheWorkAreaUp) {
  StartConsole(20, 5);
  ClearScreen();
  for (char digit = '1'; digit <= '5'; ++digit) ConsoleWriteLine(std::string(1, digit));
  std::vector<std::string> expected = {"2", "3", "4", "5", ""};
  for (int row = 1; row <= 5; ++row) {
    EXPECT_EQ(RowText(row), Padded(expected[static_cast<std::size_t>(row - 1)], 20)) << row;
  }
  ExpectCursorAt(1, 5);
}

TEST(WriteLine, FullRowOnTheBottomRowScrollsTwiceAndFillsWithTheTextAttribute) {
  StartConsole(20, 5);
  ClearScreen();
  for (char digit = '1'; digit <= '4'; ++digit) ConsoleWriteLine(std::string(1, digit));
  ConsoleState.textAttribute = 0x2F;
  ConsoleWriteLine(std::string(20, 'x'));
  std::vector<std::string> expected = {"3", "4", std::string(20, 'x'), "", ""};
  for (int row = 1; row <= 5; ++row) {
    EXPECT_EQ(RowText(row), Padded(expected[static_cast<std::size_t>(row - 1)], 20)) << row;
  }
  EXPECT_EQ(RowAttributes(5), std::vector<WORD>(20, 0x2F));
  ExpectCursorAt(1, 5);
}

TEST(WriteLine, OneRowBufferKeepsOnlyBlanksAfterTheLineEnd) {
  StartConsole(20, 1);
  ClearScreen();
  ConsoleWriteLine("abc");
  EXPECT_EQ(RowText(1), std::string(20, ' '));
  ExpectCursorAt(1, 1);
}

// A clear of a buffer full of marks, on one of the two paths.
struct ClearCase {
  SHORT width;
  SHORT height;
  bool ntFamily;
};

void PrintTo(const ClearCase& c, std::ostream* out) {
  *out << c.width << "x" << c.height << (c.ntFamily ? " NT" : " Windows 95");
}

class Clear : public testing::TestWithParam<ClearCase> {};

TEST_P(Clear, BlanksEveryCellInTheTextAttributeAndHomesTheCursor) {
  const ClearCase& clear = GetParam();
  StartConsole(clear.width, clear.height);
  ConsoleState.ntFamily = clear.ntFamily;
  ConsoleState.textAttribute = 0x1E;
  console_test::FillBuffer('#', 0x4C);
  ConsoleState.cursorColumn = clear.width;
  ConsoleState.cursorRow = clear.height;
  ClearScreen();
  ExpectAllBlank(0x1E);
  ExpectCursorAt(1, 1);
}

// Every size from 1x1 to 3x3, 1x2 and 2x1 among them, and larger ones, on both paths.
std::vector<ClearCase> ClearCases() {
  std::vector<ClearCase> cases;
  for (bool ntFamily : {true, false}) {
    for (SHORT width = 1; width <= 3; ++width) {
      for (SHORT height = 1; height <= 3; ++height) cases.push_back({width, height, ntFamily});
    }
    for (ClearCase size : {ClearCase{1, 7, ntFamily}, ClearCase{7, 1, ntFamily},
                           ClearCase{80, 2, ntFamily}, ClearCase{80, 25, ntFamily},
                           ClearCase{80, 300, ntFamily}}) {
      cases.push_back(size);
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Clear, testing::ValuesIn(ClearCases()),
    [](const testing::TestParamInfo<ClearCase>& param) {
      return std::to_string(param.param.width) + "x" + std::to_string(param.param.height) +
             (param.param.ntFamily ? "Nt" : "Windows95");
    });

// Sets the console's current attribute, as a console window or a caller sets it
// before the tool starts.
void SetStartUpAttribute(WORD attribute) {
  HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetConsoleTextAttribute(console, attribute));
  CloseHandle(console);
}

// White on blue (0x1F), background bits and all: the clear blanks every cell
// in it and the message is written in it.
TEST(InitConsole, KeepsTheWholeStartUpAttributeForTheClearAndTheMessage) {
  SetStartUpAttribute(0x1F);
  StartConsole(20, 5);
  SetStartUpAttribute(0x07);
  EXPECT_EQ(ConsoleState.textAttribute, 0x1F);
  console_test::FillBuffer('#', 0x4C);
  ClearScreen();
  ExpectAllBlank(0x1F);
  ConsoleWriteLine("ok");
  EXPECT_EQ(RowText(1), Padded("ok", 20));
  EXPECT_EQ(RowAttributes(1), std::vector<WORD>(20, 0x1F));
}

#ifndef _WIN32
// Where the console refuses the clearing scroll (Wine's does for the one-scroll
// clear), the cells are blanked one run at a time instead.
class RefusedScroll : public testing::TestWithParam<unsigned long> {};

TEST_P(RefusedScroll, ClearStillBlanksEveryCell) {
  for (bool ntFamily : {true, false}) {
    StartConsole(30, 12);
    ConsoleState.ntFamily = ntFamily;
    console_test::FillBuffer('#', 0x4C);
    posix_layer::FailConsoleScrollAt(GetParam());
    ClearScreen();
    posix_layer::FailConsoleScrollAt(0);
    ExpectAllBlank(ConsoleState.textAttribute);
    ExpectCursorAt(1, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, RefusedScroll, testing::Values(1ul, 2ul));

TEST(WriteLine, RefusedScrollStillBlanksTheBottomRow) {
  StartConsole(20, 3);
  ClearScreen();
  ConsoleWriteLine("1");
  ConsoleWriteLine("2");
  posix_layer::FailConsoleScrollAt(1);
  ConsoleWriteLine("3");
  posix_layer::FailConsoleScrollAt(0);
  EXPECT_EQ(RowText(3), std::string(20, ' '));
  ExpectCursorAt(1, 3);
}
#endif

}  // namespace
