// Test and bench hooks of the POSIX console: counting its work, and making a
// scroll fail on purpose as some consoles refuse one.
#pragma once

#include <cstdint>

#include "win32_subset.h"

namespace posix_layer {

// What the console calls have done since the process started.
struct ConsoleCounters {
  std::uint64_t calls = 0;         // console calls entered (Get..., Scroll..., Fill..., ...)
  std::uint64_t writes = 0;        // write() calls on the terminal
  std::uint64_t bytesWritten = 0;  // bytes those writes stored
};

// The running counters; callers may reset them.
ConsoleCounters& TheConsoleCounters();

// Test hook: the `nth` ScrollConsoleScreenBufferA from now on (1 = the next)
// fails with ERROR_INVALID_PARAMETER and changes nothing; 0 turns it off.
void FailConsoleScrollAt(unsigned long nth);

}  // namespace posix_layer
