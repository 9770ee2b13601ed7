// The console calls of the POSIX layer: a screen-buffer model (console_model.h)
// that each call changes and then draws on the terminal. "CONOUT$" is /dev/tty,
// so a console exists only where the process has a terminal.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "console_hooks.h"
#include "console_model.h"
#include "nth_call_fault.h"
#include "posix_object.h"

namespace posix_layer {

HANDLE OpenConsoleOutput(DWORD shareMode) {
  if ((shareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE)) != (FILE_SHARE_READ | FILE_SHARE_WRITE)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    SetLastErrorFromErrno();
    return INVALID_HANDLE_VALUE;
  }
  return NewFileHandle(fd);
}

namespace {

NthCallFault scrollFault;

SMALL_RECT WholeBuffer(const ScreenModel& model) {
  return {0, 0, static_cast<SHORT>(model.width - 1), static_cast<SHORT>(model.height - 1)};
}

SMALL_RECT Intersect(SMALL_RECT a, SMALL_RECT b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

bool IsEmpty(SMALL_RECT r) { return r.Left > r.Right || r.Top > r.Bottom; }

bool Contains(SMALL_RECT r, int x, int y) {
  return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
}

bool SameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.AsciiChar == b.Char.AsciiChar && a.Attributes == b.Attributes;
}

// True when every cell of the buffer is a blank of one attribute.
bool AllBlank(ScreenModel& model, WORD* attribute) {
  const CHAR_INFO first = CellAt(model, 0, 0);
  if (first.Char.AsciiChar != ' ') return false;
  *attribute = first.Attributes;
  return std::all_of(model.cells.begin(), model.cells.end(),
                     [&](const CHAR_INFO& cell) { return SameCell(cell, first); });
}

// Draws the cells of `changed` (already clipped to the buffer), the console
// cursor after them, and writes it all out. A buffer left wholly blank is
// drawn as one erase.
BOOL Show(ScreenModel& model, int fd, SMALL_RECT changed, std::string& out) {
  WORD attribute = 0;
  if (!IsEmpty(changed)) {
    bool whole = changed.Left == 0 && changed.Top == 0 && changed.Right == model.width - 1 &&
                 changed.Bottom == model.height - 1;
    if (whole && AllBlank(model, &attribute)) {
      DrawErase(model, attribute, out);
    } else {
      DrawCells(model, changed, out);
    }
  }
  DrawCursor(model, out);
  return FlushDrawing(fd, out) ? TRUE : FALSE;
}

// A full-width move upward within the clip, whose source and destination meet,
// is what the terminal's own scrolling does: its rows [top, bottom] go up.
bool IsTerminalScroll(const ScreenModel& model, SMALL_RECT source, SMALL_RECT clip, int dx,
                      int dy, SHORT* top) {
  SHORT lastColumn = static_cast<SHORT>(model.width - 1);
  if (dx != 0 || dy >= 0 || source.Left != 0 || source.Right != lastColumn) return false;
  if (clip.Left != 0 || clip.Right != lastColumn || source.Bottom > clip.Bottom) return false;
  if (source.Bottom + dy < source.Top - 1) return false;
  *top = static_cast<SHORT>(std::max<int>(clip.Top, source.Top + dy));
  return *top <= source.Bottom;
}

// Visits the run of `length` cells from `start` (inside the buffer), wrapping
// at each row's end and stopping at the buffer's end; returns how many.
template <typename Visit>
DWORD VisitRun(ScreenModel& model, COORD start, DWORD length, Visit visit) {
  std::size_t first = static_cast<std::size_t>(start.Y) * static_cast<std::size_t>(model.width) +
                      static_cast<std::size_t>(start.X);
  std::size_t count = std::min<std::size_t>(length, model.cells.size() - first);
  for (std::size_t i = 0; i < count; ++i) visit(i, model.cells[first + i]);
  return static_cast<DWORD>(count);
}

// The rows a run touches: the run itself on one row, whole rows otherwise.
SMALL_RECT RunArea(const ScreenModel& model, COORD start, DWORD count) {
  if (count == 0) return {1, 1, 0, 0};
  std::size_t last = static_cast<std::size_t>(start.X) + count - 1;
  SHORT lastRow = static_cast<SHORT>(start.Y + static_cast<SHORT>(last / static_cast<std::size_t>(model.width)));
  if (lastRow == start.Y) return {start.X, start.Y, static_cast<SHORT>(last), start.Y};
  return {0, start.Y, static_cast<SHORT>(model.width - 1), lastRow};
}

// The model for a call that names the cell `at`; nullptr with the last error
// set when the handle is no console or the cell lies outside the buffer.
ScreenModel* ModelAt(HANDLE handle, COORD at, int* fd) {
  ScreenModel* model = ModelOf(handle, fd);
  if (model != nullptr && !Contains(WholeBuffer(*model), at.X, at.Y)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return model;
}

// The frame of the run calls (fills and reads): the run of `length` cells from
// `at` is visited, and `draws` says whether the visit changed them.
template <typename Visit>
BOOL OnRun(HANDLE handle, COORD at, DWORD length, LPDWORD done, bool draws, Visit visit) {
  int fd = -1;
  *done = 0;
  ScreenModel* model = ModelAt(handle, at, &fd);
  if (model == nullptr) return FALSE;
  *done = VisitRun(*model, at, length, visit);
  if (!draws) return TRUE;
  std::string out;
  return Show(*model, fd, RunArea(*model, at, *done), out);
}

}  // namespace

void FailConsoleScrollAt(unsigned long nth) {
  scrollFault.FailAt(nth);
}

}  // namespace posix_layer

using posix_layer::ScreenModel;

// A process's console is its controlling terminal, which this layer can't
// make: refused with ERROR_ACCESS_DENIED where the process has one already,
// as a second console is, and with the terminal's own error where it has none.
BOOL AllocConsole() {
  int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    posix_layer::SetLastErrorFromErrno();
    return FALSE;
  }
  close(fd);
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

// Nor can it let go of a controlling terminal: refused with ERROR_ACCESS_DENIED
// where the process has one, and with ERROR_INVALID_PARAMETER, as for a process
// without a console, where it has none.
BOOL FreeConsole() {
  int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd >= 0) close(fd);
  SetLastError(fd >= 0 ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL GetConsoleScreenBufferInfo(HANDLE hConsoleOutput,
                                PCONSOLE_SCREEN_BUFFER_INFO lpConsoleScreenBufferInfo) {
  int fd = -1;
  ScreenModel* model = posix_layer::ModelOf(hConsoleOutput, &fd);
  if (model == nullptr) return FALSE;
  posix_layer::FollowTerminalSize(*model, fd);
  CONSOLE_SCREEN_BUFFER_INFO& info = *lpConsoleScreenBufferInfo;
  info.dwSize = {model->width, model->height};
  info.dwCursorPosition = model->cursor;
  info.wAttributes = model->textAttribute;
  info.srWindow = posix_layer::WholeBuffer(*model);
  info.dwMaximumWindowSize = info.dwSize;
  return TRUE;
}

// The source cells move by the destination's offset; cells of the source that
// no moved cell covers get the fill; only cells inside the clip change.
BOOL ScrollConsoleScreenBufferA(HANDLE hConsoleOutput, const SMALL_RECT* lpScrollRectangle,
                                const SMALL_RECT* lpClipRectangle, COORD dwDestinationOrigin,
                                const CHAR_INFO* lpFill) {
  int fd = -1;
  ScreenModel* model = posix_layer::ModelOf(hConsoleOutput, &fd);
  if (model == nullptr) return FALSE;
  SMALL_RECT buffer = posix_layer::WholeBuffer(*model);
  SMALL_RECT source = posix_layer::Intersect(*lpScrollRectangle, buffer);
  SMALL_RECT clip = lpClipRectangle == nullptr ? buffer : posix_layer::Intersect(*lpClipRectangle, buffer);
  if (posix_layer::scrollFault.CountCall() || posix_layer::IsEmpty(source)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int dx = dwDestinationOrigin.X - lpScrollRectangle->Left;
  int dy = dwDestinationOrigin.Y - lpScrollRectangle->Top;
  const CHAR_INFO fill = *lpFill;
  std::vector<CHAR_INFO> moving;
  moving.reserve(static_cast<std::size_t>(source.Right - source.Left + 1) *
                 static_cast<std::size_t>(source.Bottom - source.Top + 1));
  for (int y = source.Top; y <= source.Bottom; ++y) {
    for (int x = source.Left; x <= source.Right; ++x) {
      CHAR_INFO& cell = posix_layer::CellAt(*model, x, y);
      moving.push_back(cell);
      if (posix_layer::Contains(clip, x, y)) cell = fill;
    }
  }
  std::size_t next = 0;
  for (int y = source.Top; y <= source.Bottom; ++y) {
    for (int x = source.Left; x <= source.Right; ++x, ++next) {
      if (posix_layer::Contains(clip, x + dx, y + dy)) {
        posix_layer::CellAt(*model, x + dx, y + dy) = moving[next];
      }
    }
  }
  std::string out;
  SHORT top = 0;
  if (posix_layer::IsTerminalScroll(*model, source, clip, dx, dy, &top)) {
    SHORT rows = static_cast<SHORT>(-dy);
    posix_layer::DrawScrollUp(*model, top, source.Bottom, rows, fill.Attributes, out);
    SHORT firstVacated = static_cast<SHORT>(std::max(top, static_cast<SHORT>(source.Bottom - rows + 1)));
    SMALL_RECT vacated{source.Left, firstVacated, source.Right, source.Bottom};
    // The terminal scrolls blanks in; any other fill character is drawn.
    if (fill.Char.AsciiChar != ' ') posix_layer::DrawCells(*model, vacated, out);
    return posix_layer::Show(*model, fd, {1, 1, 0, 0}, out);
  }
  SMALL_RECT moved{static_cast<SHORT>(source.Left + dx), static_cast<SHORT>(source.Top + dy),
                   static_cast<SHORT>(source.Right + dx), static_cast<SHORT>(source.Bottom + dy)};
  SMALL_RECT changed{std::min(source.Left, moved.Left), std::min(source.Top, moved.Top),
                     std::max(source.Right, moved.Right), std::max(source.Bottom, moved.Bottom)};
  return posix_layer::Show(*model, fd, posix_layer::Intersect(changed, clip), out);
}

BOOL SetConsoleCursorPosition(HANDLE hConsoleOutput, COORD dwCursorPosition) {
  int fd = -1;
  ScreenModel* model = posix_layer::ModelAt(hConsoleOutput, dwCursorPosition, &fd);
  if (model == nullptr) return FALSE;
  model->cursor = dwCursorPosition;
  // Always drawn: other programs' output on the terminal moves its cursor too.
  model->cursorShown = false;
  std::string out;
  return posix_layer::Show(*model, fd, {1, 1, 0, 0}, out);
}

// Only remembered: no call of this layer writes text in the current attribute.
BOOL SetConsoleTextAttribute(HANDLE hConsoleOutput, WORD wAttributes) {
  int fd = -1;
  ScreenModel* model = posix_layer::ModelOf(hConsoleOutput, &fd);
  if (model == nullptr) return FALSE;
  model->textAttribute = wAttributes;
  return TRUE;
}

// Cell (x, y) of the region takes the buffer's cell at dwBufferCoord plus the
// offset from the region's corner; lpWriteRegion becomes the cells written.
BOOL WriteConsoleOutputA(HANDLE hConsoleOutput, const CHAR_INFO* lpBuffer, COORD dwBufferSize,
                         COORD dwBufferCoord, SMALL_RECT* lpWriteRegion) {
  int fd = -1;
  ScreenModel* model = posix_layer::ModelOf(hConsoleOutput, &fd);
  if (model == nullptr) return FALSE;
  SMALL_RECT region = *lpWriteRegion;
  SMALL_RECT fromBuffer{region.Left, region.Top,
                        static_cast<SHORT>(region.Left + dwBufferSize.X - dwBufferCoord.X - 1),
                        static_cast<SHORT>(region.Top + dwBufferSize.Y - dwBufferCoord.Y - 1)};
  SMALL_RECT written = posix_layer::Intersect(
      posix_layer::Intersect(region, posix_layer::WholeBuffer(*model)), fromBuffer);
  for (int y = written.Top; y <= written.Bottom; ++y) {
    for (int x = written.Left; x <= written.Right; ++x) {
      std::size_t index = static_cast<std::size_t>(dwBufferCoord.Y + y - region.Top) *
                              static_cast<std::size_t>(dwBufferSize.X) +
                          static_cast<std::size_t>(dwBufferCoord.X + x - region.Left);
      posix_layer::CellAt(*model, x, y) = lpBuffer[index];
    }
  }
  *lpWriteRegion = written;
  std::string out;
  return posix_layer::Show(*model, fd, written, out);
}

BOOL FillConsoleOutputCharacterA(HANDLE hConsoleOutput, CHAR cCharacter, DWORD nLength,
                                 COORD dwWriteCoord, LPDWORD lpNumberOfCharsWritten) {
  return posix_layer::OnRun(hConsoleOutput, dwWriteCoord, nLength, lpNumberOfCharsWritten, true,
                            [&](std::size_t, CHAR_INFO& cell) { cell.Char.AsciiChar = cCharacter; });
}

BOOL FillConsoleOutputAttribute(HANDLE hConsoleOutput, WORD wAttribute, DWORD nLength,
                                COORD dwWriteCoord, LPDWORD lpNumberOfAttrsWritten) {
  return posix_layer::OnRun(hConsoleOutput, dwWriteCoord, nLength, lpNumberOfAttrsWritten, true,
                            [&](std::size_t, CHAR_INFO& cell) { cell.Attributes = wAttribute; });
}

BOOL ReadConsoleOutputCharacterA(HANDLE hConsoleOutput, LPSTR lpCharacter, DWORD nLength,
                                 COORD dwReadCoord, LPDWORD lpNumberOfCharsRead) {
  return posix_layer::OnRun(hConsoleOutput, dwReadCoord, nLength, lpNumberOfCharsRead, false,
                            [&](std::size_t i, const CHAR_INFO& cell) { lpCharacter[i] = cell.Char.AsciiChar; });
}

BOOL ReadConsoleOutputAttribute(HANDLE hConsoleOutput, WORD* lpAttribute, DWORD nLength,
                                COORD dwReadCoord, LPDWORD lpNumberOfAttrsRead) {
  return posix_layer::OnRun(hConsoleOutput, dwReadCoord, nLength, lpNumberOfAttrsRead, false,
                            [&](std::size_t i, const CHAR_INFO& cell) { lpAttribute[i] = cell.Attributes; });
}
