// The console writer and the clear, driven through the POSIX layer's screen
// buffer, against a reference written straight from the cell rules: a plain
// array of cells and a cursor.
//
// Input: width, height (1 to 40 and 1 to 30), the start-up cursor's column
// and row, the start-up attribute, then steps to the end: a step byte whose
// low two bits are 0 clears (bit 2 the NT flag, bits 3-4 which scroll of the
// clear is refused, 0 none), any other writes a line of the length the next
// byte gives, from the bytes after it.
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "console_hooks.h"
#include "console_screen.h"

namespace {

// The console's buffer as the cell rules give it; columns and rows 1-based.
struct ReferenceConsole {
  int width = 0;
  int height = 0;
  WORD attribute = 0;
  int column = 1;
  int row = 1;
  std::vector<CHAR_INFO> cells;  // row by row

  CHAR_INFO& At(int c, int r) {
    return cells[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(c - 1)];
  }

  void Blank(int r) {
    for (int c = 1; c <= width; ++c) At(c, r) = Cell(' ');
  }

  CHAR_INFO Cell(char character) const {
    CHAR_INFO cell;
    cell.Char.AsciiChar = character;
    cell.Attributes = attribute;
    return cell;
  }

  void Put(char character) {
    if (character == '\a') {
    } else if (character == '\b') {
      if (column > 1) --column;
    } else if (character == '\n') {
      ++row;
    } else if (character == '\r') {
      column = 1;
    } else {
      At(column, row) = Cell(character);
      ++column;
    }
    if (column > width) {
      column = 1;
      ++row;
    }
    while (row > height) {
      for (int r = 1; r < height; ++r) {
        for (int c = 1; c <= width; ++c) At(c, r) = At(c, r + 1);
      }
      Blank(height);
      --row;
    }
  }

  void WriteLine(std::string_view text) {
    for (char character : text) Put(character);
    Put('\r');
    Put('\n');
  }

  void Clear() {
    for (int r = 1; r <= height; ++r) Blank(r);
    column = 1;
    row = 1;
  }
};

int terminal = -1;  // the pseudo-terminal's master side

// Reads and drops what the console draws, so its writes never block.
void DropDrawing() {
  char buffer[65536];
  while (read(terminal, buffer, sizeof buffer) > 0) {
  }
}

HANDLE Output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

// A start-up buffer whose every cell differs from its neighbours, so that a
// cell moved to the wrong place shows.
std::vector<CHAR_INFO> StartCells(int width, int height) {
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i].Char.AsciiChar = static_cast<char>('A' + i % 26);
    cells[i].Attributes = static_cast<WORD>(0x10 + i % 0xE0);
  }
  return cells;
}

void CheckSame(ReferenceConsole& reference) {
  if (ConsoleState.cursorColumn != reference.column || ConsoleState.cursorRow != reference.row) {
    std::abort();
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Output(), &info) || info.dwCursorPosition.X != reference.column - 1 ||
      info.dwCursorPosition.Y != reference.row - 1) {
    std::abort();
  }
  DWORD count = static_cast<DWORD>(reference.cells.size());
  std::vector<char> chars(count);
  std::vector<WORD> attributes(count);
  DWORD done = 0;
  if (!ReadConsoleOutputCharacterA(Output(), chars.data(), count, {0, 0}, &done) || done != count ||
      !ReadConsoleOutputAttribute(Output(), attributes.data(), count, {0, 0}, &done) ||
      done != count) {
    std::abort();
  }
  for (DWORD i = 0; i < count; ++i) {
    if (chars[i] != reference.cells[i].Char.AsciiChar ||
        attributes[i] != reference.cells[i].Attributes) {
      std::abort();
    }
  }
}

}  // namespace

// Standard output becomes a pseudo-terminal of our own, which the console
// calls take as the console; a thread reads and drops what they draw.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int screen = -1;
  struct termios raw {};
  cfmakeraw(&raw);  // no line discipline work on what is drawn
  if (openpty(&terminal, &screen, nullptr, &raw, nullptr) != 0 || dup2(screen, 1) < 0) {
    std::abort();
  }
  close(screen);
  std::thread(DropDrawing).detach();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  ReferenceConsole reference;
  reference.width = 1 + data[0] % 40;
  reference.height = 1 + data[1] % 30;
  reference.column = 1 + data[2] % reference.width;
  reference.row = 1 + data[3] % reference.height;
  reference.attribute = data[4];

  struct winsize terminalSize {};
  terminalSize.ws_col = static_cast<unsigned short>(reference.width);
  terminalSize.ws_row = static_cast<unsigned short>(reference.height);
  if (ioctl(terminal, TIOCSWINSZ, &terminalSize) != 0) std::abort();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Output(), &info) || info.dwSize.X != reference.width ||
      info.dwSize.Y != reference.height) {
    std::abort();
  }
  reference.cells = StartCells(reference.width, reference.height);
  SMALL_RECT whole{0, 0, static_cast<SHORT>(reference.width - 1),
                   static_cast<SHORT>(reference.height - 1)};
  COORD bufferSize{static_cast<SHORT>(reference.width), static_cast<SHORT>(reference.height)};
  COORD startCursor{static_cast<SHORT>(reference.column - 1), static_cast<SHORT>(reference.row - 1)};
  if (!WriteConsoleOutputA(Output(), reference.cells.data(), bufferSize, {0, 0}, &whole) ||
      !SetConsoleCursorPosition(Output(), startCursor)) {
    std::abort();
  }

  InitConsole();
  if (ConsoleState.screenWidth != reference.width || ConsoleState.screenHeight != reference.height ||
      ConsoleState.areaLeft != 1 || ConsoleState.areaTop != 1 ||
      ConsoleState.areaRight != reference.width || ConsoleState.areaBottom != reference.height) {
    std::abort();
  }
  // This layer's buffers start in one attribute: the start-up attribute is set here.
  ConsoleState.textAttribute = static_cast<std::uint8_t>(reference.attribute);
  CheckSame(reference);

  for (std::size_t at = 5; at < size;) {
    std::uint8_t step = data[at++];
    if ((step & 3u) == 0) {
      ConsoleState.ntFamily = (step & 4u) != 0;
      posix_layer::FailConsoleScrollAt((step >> 3) & 3u);
      ClearScreen();
      posix_layer::FailConsoleScrollAt(0);
      reference.Clear();
    } else {
      std::size_t length = at < size ? data[at++] : 0;
      if (length > size - at) length = size - at;
      std::string_view text(reinterpret_cast<const char*>(data) + at, length);
      at += length;
      ConsoleWriteLine(text);
      reference.WriteLine(text);
    }
    CheckSame(reference);
  }
  return 0;
}
