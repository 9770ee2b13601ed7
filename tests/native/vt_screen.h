// A small VT terminal for the end-to-end tests: plays back the bytes the tool
// wrote to its terminal and shows the cells and the cursor a user would see.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace e2e {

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
  // The colours in effect, as SGR numbers: 39 and 49 are the terminal's own.
  int foreground = 39;
  int background = 49;
  std::vector<std::string> eraseColours;  // "foreground;background" at each ESC[2J
  std::size_t blackOnBlack = 0;           // characters drawn black on black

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
    if (foreground == 30 && background == 40) ++blackOnBlack;
    if (x == width - 1) {
      pendingWrap = true;
    } else {
      ++x;
    }
  }

  // A colour setting "ESC [ params m", its numbers in order: 0 (or none at
  // all) gives back the terminal's own colours. Fails the test on others.
  void SelectColours(std::vector<int> numbers) {
    if (numbers.empty()) numbers.push_back(0);
    for (int n : numbers) {
      if (n == 0) {
        foreground = 39;
        background = 49;
      } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97) || n == 39) {
        foreground = n;
      } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107) || n == 49) {
        background = n;
      } else {
        FAIL() << "unexpected colour " << n;
      }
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
        eraseColours.push_back(std::to_string(foreground) + ";" + std::to_string(background));
        for (std::string& row : rows) row.assign(static_cast<std::size_t>(width), ' ');
        break;
      case 'S': ScrollUp(std::min(number(0, 1), bottom - top + 1)); break;
      case 'r':
        top = number(0, 1) - 1;
        bottom = number(1, height) - 1;
        x = 0;
        y = 0;
        break;
      case 'm': SelectColours(numbers); break;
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

}  // namespace e2e
