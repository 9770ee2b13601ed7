// How much one ClearScreen costs on the POSIX console: the console calls it
// makes, and the write() calls and bytes that reach the terminal, for buffers
// of 80 x 25 and 80 x 9999 on both clear paths, and with the scroll refused
// (as Wine's console refuses the one-scroll clear), where the cells are filled.
//
// Run on request: <build>/bin/console_clear_bench. It runs itself on a
// pseudo-terminal of its own, sized for each case.
#include <chrono>
#include <cstdio>

#include "console_own_terminal.h"
#include "console_screen.h"
#include "posix/console_hooks.h"

namespace {

struct Case {
  unsigned short rows;
  bool ntFamily;
  bool scrollRefused;
};

void Measure(const Case& bench) {
  if (!console_test::ResizeTerminal(80, bench.rows)) {
    std::printf("cannot size the terminal\n");
    return;
  }
  if (ConsoleState.outputHandle != nullptr) CloseHandle(ConsoleState.outputHandle);
  InitConsole();
  ConsoleState.ntFamily = bench.ntFamily;
  DWORD cells = 80u * bench.rows;
  DWORD done = 0;
  FillConsoleOutputCharacterA(ConsoleState.outputHandle, '#', cells, COORD{0, 0}, &done);
  posix_layer::FailConsoleScrollAt(bench.scrollRefused ? 1 : 0);
  posix_layer::ConsoleCounters& counters = posix_layer::TheConsoleCounters();
  counters = posix_layer::ConsoleCounters{};
  auto start = std::chrono::steady_clock::now();
  ClearScreen();
  auto took = std::chrono::steady_clock::now() - start;
  posix_layer::FailConsoleScrollAt(0);
  std::printf("80 x %-5u %-16s %5llu %7llu %9llu %10.3f\n", bench.rows,
              bench.scrollRefused ? "refused scroll" : bench.ntFamily ? "NT" : "Windows 95",
              static_cast<unsigned long long>(counters.calls),
              static_cast<unsigned long long>(counters.writes),
              static_cast<unsigned long long>(counters.bytesWritten),
              std::chrono::duration<double, std::milli>(took).count());
}

}  // namespace

int main(int, char** argv) {
  if (!console_test::OnOwnTerminal()) return console_test::RunOnOwnTerminal(argv);
  std::printf("%-10s %-16s %5s %7s %9s %10s\n", "buffer", "clear path", "calls", "writes",
              "bytes", "ms");
  for (unsigned short rows : {static_cast<unsigned short>(25), static_cast<unsigned short>(9999)}) {
    for (Case bench : {Case{rows, true, false}, Case{rows, false, false}, Case{rows, true, true}}) {
      Measure(bench);
    }
  }
  return 0;
}
