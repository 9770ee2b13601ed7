// RunCommand closes the handles it is given: the process's handle count is
// the same after commands as before them (under Windows and Wine through
// GetProcessHandleCount, in the POSIX layer through its count of open handles).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "command_runner.h"
#include "win32.h"

namespace {

// An interpreter that runs any command text and ends with 0.
std::string QuietInterpreter() {
#ifdef _WIN32
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  return std::string(system) + "\\cmd.exe";
#else
  return "/bin/true";
#endif
}

void SetComspec(const std::string& value) {
#ifdef _WIN32
  SetEnvironmentVariableA("COMSPEC", value.empty() ? nullptr : value.c_str());
#else
  if (value.empty()) {
    unsetenv("COMSPEC");
  } else {
    setenv("COMSPEC", value.c_str(), 1);
  }
#endif
}

DWORD HandleCount() {
  DWORD count = 0;
  EXPECT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &count));
  return count;
}

TEST(RunCommand, LeavesTheProcessHandleCountAsItWas) {
  std::string saved(GetEnvironmentValue("COMSPEC").View());
  SetComspec(QuietInterpreter());
  // The first start may open what the platform keeps for later starts.
  ASSERT_EQ(RunCommand("/C rem").exitCode, 0);
  DWORD before = HandleCount();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(RunCommand("/C rem").exitCode, 0);
  DWORD after = HandleCount();
  SetComspec(saved);
  EXPECT_EQ(after, before);
}

}  // namespace
