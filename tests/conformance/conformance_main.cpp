// The conformance tests' main. The program is also its own child process
// (started with "-" as its first word); on POSIX the tests run on a terminal
// of their own, which is the console there.
#include <gtest/gtest.h>

#include <cstring>

#include "conformance_support.h"

#ifndef _WIN32
#include "console_own_terminal.h"
#endif

int main(int argc, char** argv) {
  if (argc > 0 && std::strcmp(argv[0], "-") == 0) return conformance::RunAsChild(argc, argv);
#ifndef _WIN32
  if (!console_test::OnOwnTerminal()) return console_test::RunOnOwnTerminal(argv);
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
