// The console calls as the console screen uses them, on the console's buffer
// ("CONOUT$"): cells, fills, scrolls and the cursor.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "conformance_support.h"
#include "win32.h"

namespace {

constexpr WORD kText = 0x07;

CHAR_INFO Cell(char character, WORD attribute) {
  CHAR_INFO cell{};
  cell.Char.AsciiChar = character;
  cell.Attributes = attribute;
  return cell;
}

const CHAR_INFO kFill = Cell('.', 0x1F);

// True when the program runs under Wine rather than on Windows or our layer.
bool UnderWine() {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

TEST(ConsoleInfo, FailsOnAHandleThatIsNoConsole) {
  std::string name = conformance::UniqueName("redirected.txt");
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(GetConsoleScreenBufferInfo(file, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(file);
  std::remove(name.c_str());
  // The tests' standard output is redirected too (a pipe or a file).
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

class Console : public testing::Test {
 protected:
  void SetUp() override {
    console_ = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console_, INVALID_HANDLE_VALUE) << "no console, error " << GetLastError();
    ASSERT_TRUE(GetConsoleScreenBufferInfo(console_, &info_));
    ASSERT_GE(info_.dwSize.X, 20);
    ASSERT_GE(info_.dwSize.Y, 10);
  }
  void TearDown() override { CloseHandle(console_); }

  // Writes `rows` (of one width) with the text attribute, top-left at (left, top).
  void Put(SHORT left, SHORT top, const std::vector<std::string>& rows) {
    std::vector<CHAR_INFO> cells;
    for (const std::string& row : rows) {
      for (char c : row) cells.push_back(Cell(c, kText));
    }
    SHORT width = static_cast<SHORT>(rows[0].size());
    SHORT height = static_cast<SHORT>(rows.size());
    SMALL_RECT region{left, top, static_cast<SHORT>(left + width - 1),
                      static_cast<SHORT>(top + height - 1)};
    ASSERT_TRUE(WriteConsoleOutputA(console_, cells.data(), {width, height}, {0, 0}, &region));
  }

  std::string Characters(SHORT x, SHORT y, DWORD length) {
    std::string text(length, '?');
    DWORD got = 0;
    EXPECT_TRUE(ReadConsoleOutputCharacterA(console_, text.data(), length, {x, y}, &got));
    text.resize(got);
    return text;
  }

  std::vector<WORD> Attributes(SHORT x, SHORT y, DWORD length) {
    std::vector<WORD> attributes(length, 0xFFFF);
    DWORD got = 0;
    EXPECT_TRUE(ReadConsoleOutputAttribute(console_, attributes.data(), length, {x, y}, &got));
    attributes.resize(got);
    return attributes;
  }

  BOOL Scroll(SMALL_RECT scroll, SMALL_RECT clip, COORD destination) {
    SetLastError(ERROR_SUCCESS);
    return ScrollConsoleScreenBufferA(console_, &scroll, &clip, destination, &kFill);
  }

  HANDLE console_ = INVALID_HANDLE_VALUE;
  CONSOLE_SCREEN_BUFFER_INFO info_{};
};

TEST_F(Console, InfoGivesTheBufferWithTheCursorAndWindowInside) {
  EXPECT_GE(info_.dwCursorPosition.X, 0);
  EXPECT_LT(info_.dwCursorPosition.X, info_.dwSize.X);
  EXPECT_GE(info_.dwCursorPosition.Y, 0);
  EXPECT_LT(info_.dwCursorPosition.Y, info_.dwSize.Y);
  EXPECT_LE(info_.srWindow.Right, info_.dwSize.X - 1);
  EXPECT_LE(info_.srWindow.Bottom, info_.dwSize.Y - 1);
}

// A process has one console at most: the tool makes one only when it has none.
TEST_F(Console, AllocConsoleRefusesASecondConsole) {
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(AllocConsole());
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(GetConsoleScreenBufferInfo(console_, &info_));
}

TEST_F(Console, WriteOfOneCellSetsItsCharacterAndAttribute) {
  Put(3, 4, {"xxx", "xxx", "xxx"});
  CHAR_INFO cell = Cell('Q', 0x1E);
  SMALL_RECT region{4, 5, 4, 5};
  ASSERT_TRUE(WriteConsoleOutputA(console_, &cell, {1, 1}, {0, 0}, &region));
  EXPECT_EQ(region.Left, 4);
  EXPECT_EQ(region.Top, 5);
  EXPECT_EQ(region.Right, 4);
  EXPECT_EQ(region.Bottom, 5);
  EXPECT_EQ(Characters(3, 4, 3), "xxx");
  EXPECT_EQ(Characters(3, 5, 3), "xQx");
  EXPECT_EQ(Attributes(3, 5, 3), (std::vector<WORD>{kText, 0x1E, kText}));
  EXPECT_EQ(Characters(3, 6, 3), "xxx");
}

TEST_F(Console, FillsRunOnIntoTheNextRow) {
  SHORT last = static_cast<SHORT>(info_.dwSize.X - 1);
  Put(0, 4, {std::string(static_cast<std::size_t>(info_.dwSize.X), 'x')});
  Put(0, 5, {std::string(static_cast<std::size_t>(info_.dwSize.X), 'x')});
  DWORD count = 0;
  ASSERT_TRUE(FillConsoleOutputCharacterA(console_, ' ', 5, {static_cast<SHORT>(last - 1), 4}, &count));
  EXPECT_EQ(count, 5u);
  ASSERT_TRUE(FillConsoleOutputAttribute(console_, 0x2A, 5, {static_cast<SHORT>(last - 1), 4}, &count));
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(Characters(static_cast<SHORT>(last - 2), 4, 3), "x  ");
  EXPECT_EQ(Characters(0, 5, 4), "   x");
  EXPECT_EQ(Attributes(static_cast<SHORT>(last - 2), 4, 3), (std::vector<WORD>{kText, 0x2A, 0x2A}));
  EXPECT_EQ(Attributes(0, 5, 4), (std::vector<WORD>{0x2A, 0x2A, 0x2A, kText}));
}

TEST_F(Console, FillsStopAtTheBufferEnd) {
  COORD nearEnd{static_cast<SHORT>(info_.dwSize.X - 2), static_cast<SHORT>(info_.dwSize.Y - 1)};
  DWORD count = 0;
  ASSERT_TRUE(FillConsoleOutputCharacterA(console_, 'z', 10, nearEnd, &count));
  EXPECT_EQ(count, 2u);
  ASSERT_TRUE(FillConsoleOutputAttribute(console_, kText, 10, nearEnd, &count));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(Characters(nearEnd.X, nearEnd.Y, 2), "zz");
}

TEST_F(Console, CursorMovesWithinTheBufferOnly) {
  ASSERT_TRUE(SetConsoleCursorPosition(console_, {5, 3}));
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console_, &info));
  EXPECT_EQ(info.dwCursorPosition.X, 5);
  EXPECT_EQ(info.dwCursorPosition.Y, 3);
  ASSERT_TRUE(SetConsoleCursorPosition(console_, {0, 0}));
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(SetConsoleCursorPosition(console_, {info_.dwSize.X, 0}));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console_, &info));
  EXPECT_EQ(info.dwCursorPosition.X, 0);
  EXPECT_EQ(info.dwCursorPosition.Y, 0);
}

// The line writer's scroll: the area's rows move up one, the bottom row gets
// the fill, and rows outside the clip stay.
TEST_F(Console, ScrollUpOneRowFillsTheBottomRow) {
  Put(2, 1, {"XXXX", "abcd", "efgh", "ijkl", "YYYY"});
  SMALL_RECT area{2, 2, 5, 4};
  ASSERT_TRUE(Scroll(area, area, {2, 1})) << "error " << GetLastError();
  EXPECT_EQ(Characters(2, 1, 4), "XXXX");
  EXPECT_EQ(Characters(2, 2, 4), "efgh");
  EXPECT_EQ(Characters(2, 3, 4), "ijkl");
  EXPECT_EQ(Characters(2, 4, 4), "....");
  EXPECT_EQ(Attributes(2, 4, 4), std::vector<WORD>(4, kFill.Attributes));
  EXPECT_EQ(Characters(2, 5, 4), "YYYY");
}

// The same from the buffer's top row: the destination's origin lies one row
// above the buffer, and the top row's cells leave it. Windows documents that a
// destination beyond the buffer is clipped; Wine's console refuses any origin
// outside the buffer (FALSE, ERROR_INVALID_PARAMETER) and changes nothing.
TEST_F(Console, ScrollUpFromTheTopRowDropsThatRow) {
  Put(2, 0, {"abcd", "efgh", "ijkl"});
  SMALL_RECT area{2, 0, 5, 2};
  BOOL scrolled = Scroll(area, area, {2, -1});
  if (UnderWine()) {
    EXPECT_FALSE(scrolled);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Characters(2, 0, 4), "abcd");
    return;
  }
  ASSERT_TRUE(scrolled) << "error " << GetLastError();
  EXPECT_EQ(Characters(2, 0, 4), "efgh");
  EXPECT_EQ(Characters(2, 1, 4), "ijkl");
  EXPECT_EQ(Characters(2, 2, 4), "....");
}

// Only cells inside the clip change: moved cells land there, vacated ones get
// the fill, and the rest stays as it was.
TEST_F(Console, ScrollChangesOnlyCellsInsideTheClip) {
  Put(0, 2, {"--abcd--", "--efgh--", "--ijkl--"});
  ASSERT_TRUE(Scroll({2, 3, 5, 4}, {3, 2, 5, 4}, {2, 2})) << "error " << GetLastError();
  EXPECT_EQ(Characters(0, 2, 8), "--afgh--");
  EXPECT_EQ(Characters(0, 3, 8), "--ejkl--");
  EXPECT_EQ(Characters(0, 4, 8), "--i...--");
}

// A one-row area scrolled left within itself, as the Windows 95 clear does:
// the vacated right-hand cell takes the fill. Wine leaves the cells that a
// leftward move vacates inside the clip as they were, which this pins down.
TEST_F(Console, ScrollLeftFillsTheVacatedCell) {
  Put(0, 2, {"--abcd--"});
  SMALL_RECT row{2, 2, 5, 2};
  ASSERT_TRUE(Scroll(row, row, {1, 2})) << "error " << GetLastError();
  EXPECT_EQ(Characters(0, 2, 8), UnderWine() ? "--bcdd--" : "--bcd.--");
}

// The clear of the NT family: a destination wholly outside the buffer vacates
// every cell of the scroll rectangle, which takes the fill. Windows documents
// and accepts it; Wine's console refuses it (FALSE, ERROR_INVALID_PARAMETER)
// and changes nothing, which this test pins down so that a change shows.
TEST_F(Console, ScrollToADestinationOutsideTheBufferFillsTheWholeRectangle) {
  Put(2, 2, {"abcd", "efgh", "ijkl"});
  SMALL_RECT area{2, 2, 5, 4};
  BOOL scrolled = Scroll(area, area, {-6, -5});
  if (UnderWine()) {
    EXPECT_FALSE(scrolled);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Characters(2, 2, 4), "abcd");
    return;
  }
  ASSERT_TRUE(scrolled) << "error " << GetLastError();
  for (SHORT y = 2; y <= 4; ++y) {
    EXPECT_EQ(Characters(2, y, 4), "....");
    EXPECT_EQ(Attributes(2, y, 4), std::vector<WORD>(4, kFill.Attributes));
  }
}

}  // namespace
