// The console screen buffer the tool owns: acquired at start-up, cleared, and
// written cell by cell at a cursor the tool keeps itself.
#pragma once

#include <string_view>

// Acquires the console (standard output, else "CONOUT$") and fills
// ConsoleState; without one, reports on standard error and ends with 1.
void InitConsole();

// Blanks every cell of the work area in the text attribute; cursor to (1, 1).
void ClearScreen();

// Writes `text`, then CR and LF, into the cells at the kept cursor.
void ConsoleWriteLine(std::string_view text);
