// The console tests' main. On POSIX the tests run in a child with a terminal
// of its own, so they work where the run has none (CI) and never draw on the
// developer's terminal.
#include <gtest/gtest.h>

#include "console_own_terminal.h"

int main(int argc, char** argv) {
#ifndef _WIN32
  if (!console_test::OnOwnTerminal()) return console_test::RunOnOwnTerminal(argv);
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
