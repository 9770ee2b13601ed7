// The console end to end: the real tool on a pseudo-terminal (or none), with
// the terminal's bytes played back on a small VT screen to see what a user sees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "recording.h"

namespace {

// What a VT terminal shows: the characters of its cells and its cursor.
// Knows the sequences a terminal gets here and fails the test on any other.
struct VtScreen {
  int width;
  int height;
  std::vector<std::string> rows;
  int x = 0;
  int y = 0;
  bool pendingWrap = false;  // a character went into the last column
  int top = 0;               // scrolling margins, 0-based inclusive
  int bottom;

  VtScreen(int columns, int lines, char shown)
      : width(columns), height(lines), rows(static_cast<std::size_t>(lines),
                                            std::string(static_cast<std::size_t>(columns), shown)),
        bottom(lines - 1) {}

  void ScrollUp(int count) {
    for (int i = 0; i < count; ++i) {
      rows.erase(rows.begin() + top);
      rows.insert(rows.begin() + bottom, std::string(static_cast<std::size_t>(width), ' '));
    }
  }

  void LineFeed() {
    if (y == bottom) {
      ScrollUp(1);
    } else if (y < height - 1) {
      ++y;
    }
  }

  void Print(char c) {
    if (pendingWrap) {
      x = 0;
      LineFeed();
      pendingWrap = false;
    }
    rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c;
    if (x == width - 1) {
      pendingWrap = true;
    } else {
      ++x;
    }
  }

  // A control sequence "ESC [ params final".
  void Control(const std::string& params, char final) {
    std::vector<int> numbers;
    std::size_t at = 0;
    while (at <= params.size() && !params.empty()) {
      std::size_t end = params.find(';', at);
      std::string part = params.substr(at, end == std::string::npos ? std::string::npos : end - at);
      numbers.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    auto number = [&](std::size_t i, int fallback) {
      return i < numbers.size() && numbers[i] != 0 ? numbers[i] : fallback;
    };
    pendingWrap = false;
    switch (final) {
      case 'H':
        y = std::min(number(0, 1), height) - 1;
        x = std::min(number(1, 1), width) - 1;
        break;
      case 'J':
        ASSERT_EQ(params, "2");
        for (std::string& row : rows) row.assign(static_cast<std::size_t>(width), ' ');
        break;
      case 'S': ScrollUp(std::min(number(0, 1), bottom - top + 1)); break;
      case 'r':
        top = number(0, 1) - 1;
        bottom = number(1, height) - 1;
        x = 0;
        y = 0;
        break;
      case 'm': break;
      case 'n': ASSERT_EQ(params, "6"); break;  // the cursor query
      default: FAIL() << "unexpected sequence ESC [" << params << final;
    }
  }

  void Play(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      char c = bytes[i];
      if (c == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "at byte " << i;
        std::size_t end = bytes.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
        ASSERT_NE(end, std::string::npos);
        Control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end;
      } else if (c == '\r') {
        x = 0;
        pendingWrap = false;
      } else if (c == '\n') {
        LineFeed();
        pendingWrap = false;
      } else {
        ASSERT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << static_cast<int>(c) << " at " << i;
        Print(c);
      }
    }
  }

  bool Blank() const {
    for (const std::string& row : rows) {
      if (row.find_first_not_of(' ') != std::string::npos) return false;
    }
    return true;
  }
};

class ConsolePass : public testing::Test {
 protected:
  e2e::RunOptions Options(const std::string& comspec) {
    e2e::RunOptions options;
    options.cwd = folder.Path();
    options.env = e2e::BaseEnv();
    options.env.push_back("COMSPEC=" + comspec);
    options.env.push_back("RECORD_FILE=" + records);
    return options;
  }

  // The terminal as the user had it (full of old text), after the run.
  VtScreen Shown(const e2e::RunResult& run) {
    VtScreen screen(80, 25, '#');
    screen.Play(run.out);
    return screen;
  }

  e2e::ScratchDir folder;
  std::string records = folder.File("records");
};

TEST_F(ConsolePass, LeavesTheTerminalBlankWithTheCursorTopLeft) {
  e2e::RunOptions options = Options(e2e::BinPath("cmd"));
  options.env.push_back("HANDOVER_REGISTRY=" + folder.File("registry.reg"));
  options.terminal = true;
  e2e::RunResult run = e2e::Run({e2e::BinPath("handover")}, options);
  EXPECT_EQ(run.exitCode, 0);
  VtScreen screen = Shown(run);
  EXPECT_TRUE(screen.Blank()) << run.out;
  EXPECT_EQ(screen.x, 0);
  EXPECT_EQ(screen.y, 0);
}

// The registry query leaves no listing here, so the tool writes its message
// on the console it cleared: there, not on standard output.
class ConsoleMessage : public ConsolePass, public testing::WithParamInterface<bool> {};

TEST_P(ConsoleMessage, ShowsTopLeftOnTheClearedTerminal) {
  bool redirected = GetParam();
  e2e::RunOptions options = Options(e2e::BinPath("recorder"));
  options.terminal = true;
  if (redirected) options.stdoutFile = folder.File("out.txt");
  e2e::RunResult run = e2e::Run({e2e::BinPath("handover")}, options);
  EXPECT_EQ(run.exitCode, 1);
  VtScreen screen = Shown(run);
  std::string message = "Error opening file tsl_temp.txt";
  EXPECT_EQ(screen.rows[0], message + std::string(80 - message.size(), ' ')) << run.out;
  screen.rows.erase(screen.rows.begin());
  EXPECT_TRUE(screen.Blank()) << run.out;
  EXPECT_EQ(screen.x, 0);
  EXPECT_EQ(screen.y, 1);
  if (redirected) {
    EXPECT_EQ(e2e::ReadFileBytes(folder.File("out.txt")), "");
  }
}

INSTANTIATE_TEST_SUITE_P(StandardOutput, ConsoleMessage, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "InAFile" : "OnTheTerminal");
                         });

TEST_F(ConsolePass, WithoutATerminalEndsWithTheMessageBeforeAnyCommand) {
  e2e::RunOptions options = Options(e2e::BinPath("recorder"));
  options.noTerminal = true;
  e2e::RunResult run = e2e::Run({e2e::BinPath("handover")}, options);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "No way to get the console handle\r\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(e2e::Exists(records));
}

TEST_F(ConsolePass, AMessageThatCannotBeWrittenEndsWithTheFatalReport) {
  e2e::RunOptions options = Options(e2e::BinPath("recorder"));
  options.noTerminal = true;
  options.stderrFile = "/dev/full";
  e2e::RunResult run = e2e::Run({e2e::BinPath("handover")}, options);
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.out.rfind("Runtime error 101 at 0x", 0), 0u) << run.out;
  EXPECT_FALSE(e2e::Exists(records));
}

}  // namespace
