#include "console_screen.h"

#include "process_end.h"
#include "std_stream.h"

ConsoleStateRecord ConsoleState;

namespace {

// Ends the start-up with `message` on standard error and exit code 1, or
// with the fatal report when the message can't be written.
[[noreturn]] void FailStartup(std::string_view message) {
  if (!WriteStdLine(StdStream::Error, message)) ReportFatalIo(kShortWriteError);
  ExitWithCode(1);
}

// The platform's 0-based coordinates of 1-based column and row.
COORD Cell(std::int32_t column, std::int32_t row) {
  return {static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)};
}

SMALL_RECT WorkArea() {
  return {static_cast<SHORT>(ConsoleState.areaLeft - 1), static_cast<SHORT>(ConsoleState.areaTop - 1),
          static_cast<SHORT>(ConsoleState.areaRight - 1),
          static_cast<SHORT>(ConsoleState.areaBottom - 1)};
}

CHAR_INFO BlankCell() {
  CHAR_INFO blank;
  blank.Char.AsciiChar = ' ';
  blank.Attributes = ConsoleState.textAttribute;
  return blank;
}

// Blanks `rows` whole rows of the work area from `firstRow` on. The work area
// spans the buffer's full width, so one run of cells covers them.
void BlankRows(std::int32_t firstRow, std::int32_t rows) {
  DWORD cells = static_cast<DWORD>(ConsoleState.areaRight - ConsoleState.areaLeft + 1) *
                static_cast<DWORD>(rows);
  DWORD done = 0;
  COORD start = Cell(ConsoleState.areaLeft, firstRow);
  FillConsoleOutputCharacterA(ConsoleState.outputHandle, ' ', cells, start, &done);
  FillConsoleOutputAttribute(ConsoleState.outputHandle, ConsoleState.textAttribute, cells, start,
                             &done);
}

// Scrolls the whole work area so its top-left corner lands at `destination`.
bool ScrollWorkArea(COORD destination) {
  SMALL_RECT area = WorkArea();
  CHAR_INFO fill = BlankCell();
  return ScrollConsoleScreenBufferA(ConsoleState.outputHandle, &area, &area, destination, &fill) !=
         FALSE;
}

// The stepwise clear: each step moves the contents as far as they can go
// while the destination still meets the work area (its last row or column),
// so two steps blank any work area, however tall.
bool ClearInSteps() {
  std::int32_t width = ConsoleState.areaRight - ConsoleState.areaLeft + 1;
  std::int32_t height = ConsoleState.areaBottom - ConsoleState.areaTop + 1;
  if (width == 1 && height == 1) {
    BlankRows(ConsoleState.areaTop, 1);
    return true;
  }
  COORD destination = height > 1
                          ? Cell(ConsoleState.areaLeft, ConsoleState.areaTop - (height - 1))
                          : Cell(ConsoleState.areaLeft - (width - 1), ConsoleState.areaTop);
  return ScrollWorkArea(destination) && ScrollWorkArea(destination);
}

void MoveConsoleCursor() {
  SetConsoleCursorPosition(ConsoleState.outputHandle,
                           Cell(ConsoleState.cursorColumn, ConsoleState.cursorRow));
}

// The work area's contents go up one row and its bottom row becomes blank.
// The source is the area below its top row so the destination stays inside
// the buffer, which every console accepts; where even that is refused (a
// one-row area has no rows below its top), the bottom row is blanked.
void ScrollUpOneRow() {
  SMALL_RECT area = WorkArea();
  SMALL_RECT below = area;
  below.Top = static_cast<SHORT>(below.Top + 1);
  CHAR_INFO fill = BlankCell();
  COORD destination = Cell(ConsoleState.areaLeft, ConsoleState.areaTop);
  if (!ScrollConsoleScreenBufferA(ConsoleState.outputHandle, &below, &area, destination, &fill)) {
    BlankRows(ConsoleState.areaBottom, 1);
  }
}

void WriteCell(char character) {
  CHAR_INFO cell = BlankCell();
  cell.Char.AsciiChar = character;
  COORD at = Cell(ConsoleState.cursorColumn, ConsoleState.cursorRow);
  SMALL_RECT region{at.X, at.Y, at.X, at.Y};
  WriteConsoleOutputA(ConsoleState.outputHandle, &cell, {1, 1}, {0, 0}, &region);
}

// The process's console screen buffer, shared both ways: the console holds it
// for reading and writing. INVALID_HANDLE_VALUE where the process has none.
HANDLE OpenConsoleBuffer() {
  return CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

void PutCharacter(char character) {
  switch (character) {
    case '\a': break;
    case '\b':
      if (ConsoleState.cursorColumn > ConsoleState.areaLeft) --ConsoleState.cursorColumn;
      break;
    case '\n': ++ConsoleState.cursorRow; break;
    case '\r': ConsoleState.cursorColumn = ConsoleState.areaLeft; break;
    default:
      WriteCell(character);
      ++ConsoleState.cursorColumn;
  }
  if (ConsoleState.cursorColumn > ConsoleState.areaRight) {
    ConsoleState.cursorColumn = ConsoleState.areaLeft;
    ++ConsoleState.cursorRow;
  }
  while (ConsoleState.cursorRow > ConsoleState.areaBottom) {
    ScrollUpOneRow();
    --ConsoleState.cursorRow;
  }
}

}  // namespace

void InitConsole() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  ConsoleState.outputHandle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!GetConsoleScreenBufferInfo(ConsoleState.outputHandle, &info)) {
    ConsoleState.outputHandle = OpenConsoleBuffer();
    // Started without a console (detached), a console program can make its
    // own. One that gives no screen buffer refuses a second (Wine's, for a
    // program started from a shell without a terminal): let go of it first.
    if (ConsoleState.outputHandle == INVALID_HANDLE_VALUE &&
        (AllocConsole() || (FreeConsole() && AllocConsole()))) {
      ConsoleState.outputHandle = OpenConsoleBuffer();
    }
    if (ConsoleState.outputHandle == INVALID_HANDLE_VALUE) {
      FailStartup("No way to get the console handle");
    }
    if (!GetConsoleScreenBufferInfo(ConsoleState.outputHandle, &info)) {
      FailStartup("No way to get console screen buffer info");
    }
  }
  ConsoleState.cursorColumn = info.dwCursorPosition.X + 1;
  ConsoleState.cursorRow = info.dwCursorPosition.Y + 1;
  ConsoleState.textAttribute = static_cast<std::uint8_t>(info.wAttributes & 0xFFu);
  ConsoleState.screenWidth =
      GetConsoleScreenBufferInfo(ConsoleState.outputHandle, &info) ? info.dwSize.X : 80;
  ConsoleState.screenHeight =
      GetConsoleScreenBufferInfo(ConsoleState.outputHandle, &info) ? info.dwSize.Y : 25;
  ConsoleState.areaLeft = 1;
  ConsoleState.areaTop = 1;
  ConsoleState.areaRight = ConsoleState.screenWidth;
  ConsoleState.areaBottom = ConsoleState.screenHeight;
  // When the version can't be had, the one-scroll clear is taken: every
  // system that still runs the tool is of the NT family, and a refused scroll
  // is blanked cell-wise anyway.
  OSVERSIONINFOA version;
  version.dwOSVersionInfoSize = sizeof version;
  ConsoleState.ntFamily =
      !GetVersionExA(&version) || version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

void ClearScreen() {
  // The one scroll puts the contents wholly outside the buffer, at minus the
  // work area's right and bottom.
  COORD outside{static_cast<SHORT>(-ConsoleState.areaRight),
                static_cast<SHORT>(-ConsoleState.areaBottom)};
  bool cleared = ConsoleState.ntFamily ? ScrollWorkArea(outside) : ClearInSteps();
  // Some consoles (Wine's) refuse a destination outside the buffer.
  if (!cleared) BlankRows(ConsoleState.areaTop, ConsoleState.areaBottom - ConsoleState.areaTop + 1);
  ConsoleState.cursorColumn = 1;
  ConsoleState.cursorRow = 1;
  MoveConsoleCursor();
}

void ConsoleWriteLine(std::string_view text) {
  for (char character : text) PutCharacter(character);
  PutCharacter('\r');
  PutCharacter('\n');
  MoveConsoleCursor();
}
