// The screen-buffer model behind the POSIX console calls, and how it is drawn
// on the terminal with VT sequences. Internal to platform/posix/.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win32_subset.h"

namespace posix_layer {

// The attribute a new buffer starts with, drawn as the terminal's own colours.
constexpr WORD kDefaultAttribute = 0x07;

// The one screen buffer of the process: the terminal's size, cells row by row.
struct ScreenModel {
  bool made = false;
  SHORT width = 0;
  SHORT height = 0;
  std::vector<CHAR_INFO> cells;
  COORD cursor{0, 0};
  bool attributeKnown = false;  // whether drawnAttribute is what the terminal uses now
  bool cursorShown = false;     // whether the terminal's cursor stands at `cursor`
  WORD drawnAttribute = 0;
  WORD textAttribute = kDefaultAttribute;  // what SetConsoleTextAttribute set
};

// The model, with the terminal of `handle` in `fd`; made from that terminal on
// first use. nullptr, last error ERROR_INVALID_HANDLE, when it is no terminal.
ScreenModel* ModelOf(HANDLE handle, int* fd);

// Takes up a change of the terminal's size: cells kept where both sizes
// overlap, new ones blank, the cursor kept inside.
void FollowTerminalSize(ScreenModel& model, int fd);

// The cell at column x, row y (0-based, inside the buffer).
CHAR_INFO& CellAt(ScreenModel& model, int x, int y);

// Drawing: each appends VT sequences to `out`; FlushDrawing writes them.
void DrawCells(ScreenModel& model, SMALL_RECT area, std::string& out);
void DrawErase(ScreenModel& model, WORD attribute, std::string& out);
void DrawScrollUp(ScreenModel& model, SHORT top, SHORT bottom, SHORT rows, WORD attribute,
                  std::string& out);
void DrawCursor(ScreenModel& model, std::string& out);
// Writes `out` whole on `fd` (counted); false with the last error set on failure.
bool FlushDrawing(int fd, const std::string& out);

// Reads the terminal's cursor report "ESC [ row ; column R" that ends `reply`,
// after its last "ESC [": true with both numbers, each at most 32767.
bool ParseCursorReply(std::string_view reply, int* row, int* column);

}  // namespace posix_layer
