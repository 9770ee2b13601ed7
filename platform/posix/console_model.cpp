// The POSIX console's screen-buffer model: made from the terminal the first
// console handle names, sized as that terminal.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "console_hooks.h"
#include "console_model.h"
#include "posix_object.h"

namespace posix_layer {
namespace {

ScreenModel theModel;
ConsoleCounters theCounters;

// How long a terminal may take to answer the cursor query.
constexpr int kCursorReplyMilliseconds = 150;

// The terminal's size in columns and rows, 80 x 25 when it can't be asked.
COORD TerminalSize(int fd) {
  struct winsize size {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {80, 25};
  }
  auto clamp = [](unsigned short value) { return static_cast<SHORT>(value > 32767 ? 32767 : value); };
  return {clamp(size.ws_col), clamp(size.ws_row)};
}

// Reads the reply "ESC [ row ; col R" within the time allowed. Bytes typed
// before the reply are lost; that is the price of asking.
bool ReadCursorReply(int fd, int* row, int* column) {
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(kCursorReplyMilliseconds);
  std::string reply;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    struct pollfd wait {fd, POLLIN, 0};
    int ready = poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char byte = 0;
    if (read(fd, &byte, 1) != 1) return false;
    reply += byte;
    if (byte != 'R') continue;
    return ParseCursorReply(reply, row, column);
  }
}

// The terminal's cursor when it answers a position query in time; otherwise
// (no answer, a background job, a terminal we can't read) the top-left cell.
COORD TerminalCursor(int fd, COORD size) {
  COORD topLeft{0, 0};
  struct termios saved {};
  if (tcgetpgrp(fd) != getpgrp() || tcgetattr(fd, &saved) != 0) return topLeft;
  struct termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &quiet) != 0) return topLeft;
  int row = 0;
  int column = 0;
  bool answered = FlushDrawing(fd, "\x1b[6n") && ReadCursorReply(fd, &row, &column);
  tcsetattr(fd, TCSANOW, &saved);
  if (!answered || row < 1 || column < 1 || row > size.Y || column > size.X) return topLeft;
  return {static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)};
}

CHAR_INFO BlankCell() {
  CHAR_INFO blank;
  blank.Char.AsciiChar = ' ';
  blank.Attributes = kDefaultAttribute;
  return blank;
}

}  // namespace

ConsoleCounters& TheConsoleCounters() { return theCounters; }

namespace {

// The decimal number at text[at...], ended by `end`, which is passed over.
// False when there is no digit or the number passes 32767.
bool ReadReplyNumber(std::string_view text, std::size_t& at, char end, int* number) {
  std::size_t first = at;
  int value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > 32767) return false;
  }
  if (at == first || at == text.size() || text[at] != end) return false;
  ++at;
  *number = value;
  return true;
}

}  // namespace

bool ParseCursorReply(std::string_view reply, int* row, int* column) {
  std::size_t at = reply.rfind("\x1b[");
  if (at == std::string_view::npos) return false;
  at += 2;
  return ReadReplyNumber(reply, at, ';', row) && ReadReplyNumber(reply, at, 'R', column) &&
         at == reply.size();
}

CHAR_INFO& CellAt(ScreenModel& model, int x, int y) {
  return model.cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(model.width) +
                     static_cast<std::size_t>(x)];
}

void FollowTerminalSize(ScreenModel& model, int fd) {
  COORD size = TerminalSize(fd);
  if (size.X == model.width && size.Y == model.height) return;
  ScreenModel resized = model;
  resized.width = size.X;
  resized.height = size.Y;
  resized.cells.assign(static_cast<std::size_t>(size.X) * static_cast<std::size_t>(size.Y),
                       BlankCell());
  for (int y = 0; y < size.Y && y < model.height; ++y) {
    for (int x = 0; x < size.X && x < model.width; ++x) CellAt(resized, x, y) = CellAt(model, x, y);
  }
  if (resized.cursor.X >= size.X) resized.cursor.X = static_cast<SHORT>(size.X - 1);
  if (resized.cursor.Y >= size.Y) resized.cursor.Y = static_cast<SHORT>(size.Y - 1);
  model = std::move(resized);
}

ScreenModel* ModelOf(HANDLE handle, int* fd) {
  ++theCounters.calls;
  Object* object = FromHandle(handle);
  if (object == nullptr || object->kind != ObjectKind::File || !isatty(object->fd)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  *fd = object->fd;
  if (!theModel.made) {
    // What the terminal shows already is unknown to us: the model starts blank.
    FollowTerminalSize(theModel, *fd);
    theModel.cursor = TerminalCursor(*fd, {theModel.width, theModel.height});
    theModel.made = true;
  }
  return &theModel;
}

}  // namespace posix_layer
