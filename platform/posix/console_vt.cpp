// Drawing the POSIX console's model on its terminal with VT sequences.
#include <unistd.h>

#include <cerrno>

#include "console_hooks.h"
#include "console_model.h"
#include "posix_object.h"

namespace posix_layer {
namespace {

// Windows colour bits are blue 1, green 2, red 4; VT colour numbers are red 1,
// green 2, blue 4.
int VtColour(unsigned bits) {
  return static_cast<int>(((bits & 1u) << 2) | (bits & 2u) | ((bits & 4u) >> 2));
}

void AppendNumber(std::string& out, int number) { out += std::to_string(number); }

// Selects `attribute` on the terminal unless it is in use already. The start-up
// attribute shows as the terminal's own colours; others as explicit colours.
void SelectAttribute(ScreenModel& model, WORD attribute, std::string& out) {
  WORD colours = attribute & 0xFFu;
  if (model.attributeKnown && model.drawnAttribute == colours) return;
  model.attributeKnown = true;
  model.drawnAttribute = colours;
  if (colours == kDefaultAttribute) {
    out += "\x1b[0m";
    return;
  }
  out += "\x1b[0;";
  AppendNumber(out, ((colours & 0x08u) != 0 ? 90 : 30) + VtColour(colours & 7u));
  out += ';';
  AppendNumber(out, ((colours & 0x80u) != 0 ? 100 : 40) + VtColour((colours >> 4) & 7u));
  out += 'm';
}

void MoveTo(ScreenModel& model, std::string& out, int x, int y) {
  model.cursorShown = false;
  out += "\x1b[";
  AppendNumber(out, y + 1);
  out += ';';
  AppendNumber(out, x + 1);
  out += 'H';
}

// The glyph for a cell byte: printable ASCII as it is, anything else (control
// bytes, bytes whose meaning depends on the terminal's encoding) as '?'.
char Glyph(char byte) { return byte >= 0x20 && byte < 0x7f ? byte : '?'; }

}  // namespace

void DrawCells(ScreenModel& model, SMALL_RECT area, std::string& out) {
  for (int y = area.Top; y <= area.Bottom; ++y) {
    MoveTo(model, out, area.Left, y);
    for (int x = area.Left; x <= area.Right; ++x) {
      const CHAR_INFO& cell = CellAt(model, x, y);
      SelectAttribute(model, cell.Attributes, out);
      out += Glyph(cell.Char.AsciiChar);
    }
  }
}

void DrawErase(ScreenModel& model, WORD attribute, std::string& out) {
  SelectAttribute(model, attribute, out);
  out += "\x1b[2J";
}

void DrawScrollUp(ScreenModel& model, SHORT top, SHORT bottom, SHORT rows, WORD attribute,
                  std::string& out) {
  SelectAttribute(model, attribute, out);
  bool wholeScreen = top == 0 && bottom == model.height - 1;
  if (!wholeScreen) {
    out += "\x1b[";
    AppendNumber(out, top + 1);
    out += ';';
    AppendNumber(out, bottom + 1);
    out += 'r';
  }
  out += "\x1b[";
  AppendNumber(out, rows);
  out += 'S';
  if (!wholeScreen) {
    out += "\x1b[r";  // the margins' reset homes the cursor
    model.cursorShown = false;
  }
}

void DrawCursor(ScreenModel& model, std::string& out) {
  if (model.cursorShown) return;
  MoveTo(model, out, model.cursor.X, model.cursor.Y);
  model.cursorShown = true;
}

bool FlushDrawing(int fd, const std::string& out) {
  ConsoleCounters& counters = TheConsoleCounters();
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t put = write(fd, out.data() + done, out.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      SetLastErrorFromErrno();
      return false;
    }
    ++counters.writes;
    counters.bytesWritten += static_cast<std::uint64_t>(put);
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace posix_layer
