// Test support for the console screen: a console of a chosen size, acquired
// through InitConsole, and its cells read back through the console calls.
#pragma once

#include <string>
#include <vector>

#include "console_own_terminal.h"
#include "win32.h"

namespace console_test {

// Makes the screen buffer `width` x `height` cells and runs InitConsole.
void StartConsole(SHORT width, SHORT height);

// Sets every cell of the buffer to `character` in `attribute`.
void FillBuffer(char character, WORD attribute);

// Row `row` (1-based) of the buffer: its characters, and its attributes.
std::string RowText(int row);
std::vector<WORD> RowAttributes(int row);

// The console's own cursor, 0-based, as GetConsoleScreenBufferInfo gives it.
COORD ConsoleCursor();

}  // namespace console_test
