#include "console_test_screen.h"

#include <gtest/gtest.h>

#include "console_screen.h"

namespace console_test {
namespace {

// Gives the console's buffer the size: on a terminal by resizing the terminal,
// which the buffer follows; on Windows by resizing the buffer itself.
void SizeBuffer(SHORT width, SHORT height) {
#ifdef _WIN32
  HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  SMALL_RECT oneCell{0, 0, 0, 0};
  SetConsoleWindowInfo(console, TRUE, &oneCell);
  EXPECT_TRUE(SetConsoleScreenBufferSize(console, COORD{width, height}));
  CloseHandle(console);
#else
  ASSERT_TRUE(ResizeTerminal(static_cast<unsigned short>(width), static_cast<unsigned short>(height)))
      << "the console tests need a controlling terminal";
#endif
}

// Row `row` (1-based) read back through `read`, one of the two console reads.
template <typename Cell, typename Read>
std::vector<Cell> ReadRow(int row, Read read) {
  std::vector<Cell> cells(static_cast<std::size_t>(ConsoleState.screenWidth));
  DWORD done = 0;
  EXPECT_TRUE(read(ConsoleState.outputHandle, cells.data(), static_cast<DWORD>(cells.size()),
                   COORD{0, static_cast<SHORT>(row - 1)}, &done));
  cells.resize(done);
  return cells;
}

}  // namespace

void StartConsole(SHORT width, SHORT height) {
  SizeBuffer(width, height);
  // Tests start the console many times; the tool itself never closes it.
  if (ConsoleState.outputHandle != nullptr &&
      ConsoleState.outputHandle != GetStdHandle(STD_OUTPUT_HANDLE)) {
    CloseHandle(ConsoleState.outputHandle);
  }
  InitConsole();
  ASSERT_EQ(ConsoleState.screenWidth, width);
  ASSERT_EQ(ConsoleState.screenHeight, height);
}

void FillBuffer(char character, WORD attribute) {
  DWORD cells = static_cast<DWORD>(ConsoleState.screenWidth) *
                static_cast<DWORD>(ConsoleState.screenHeight);
  DWORD done = 0;
  ASSERT_TRUE(FillConsoleOutputCharacterA(ConsoleState.outputHandle, character, cells,
                                          COORD{0, 0}, &done));
  ASSERT_EQ(done, cells);
  ASSERT_TRUE(FillConsoleOutputAttribute(ConsoleState.outputHandle, attribute, cells,
                                         COORD{0, 0}, &done));
  ASSERT_EQ(done, cells);
}

std::string RowText(int row) {
  std::vector<char> cells = ReadRow<char>(row, ReadConsoleOutputCharacterA);
  return std::string(cells.begin(), cells.end());
}

std::vector<WORD> RowAttributes(int row) { return ReadRow<WORD>(row, ReadConsoleOutputAttribute); }

COORD ConsoleCursor() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  EXPECT_TRUE(GetConsoleScreenBufferInfo(ConsoleState.outputHandle, &info));
  return info.dwCursorPosition;
}

}  // namespace console_test
