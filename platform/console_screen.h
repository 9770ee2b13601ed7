// The console screen buffer the tool owns: acquired at start-up, cleared, and
// written cell by cell at a cursor the tool keeps itself.
#pragma once

#include <cstdint>
#include <string_view>

#include "win32.h"

// The console as the tool found it at start-up, and the cursor it keeps.
// Columns and rows are 1-based; the work area is inclusive.
struct ConsoleStateRecord {
  HANDLE outputHandle;          // standard output, or "CONOUT$" (never closed)
  std::uint8_t textAttribute;   // low byte of the buffer's attributes at start-up
  std::int32_t screenWidth;     // the whole buffer, not just the part on view
  std::int32_t screenHeight;
  std::int32_t areaLeft;        // work area: 1, 1, width, height
  std::int32_t areaTop;
  std::int32_t areaRight;
  std::int32_t areaBottom;
  std::int32_t cursorColumn;    // kept cursor, never read back from the console
  std::int32_t cursorRow;
  bool ntFamily;                // ClearScreen's one-scroll path (else the stepwise one)
};
extern ConsoleStateRecord ConsoleState;

// Acquires the console (standard output, else "CONOUT$") and fills
// ConsoleState; without one, reports on standard error and ends with 1.
void InitConsole();

// Blanks every cell of the work area in the text attribute; cursor to (1, 1).
void ClearScreen();

// Writes `text`, then CR and LF, into the cells at the kept cursor.
void ConsoleWriteLine(std::string_view text);
