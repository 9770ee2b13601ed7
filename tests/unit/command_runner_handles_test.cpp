// RunCommand closes the handles it is given: the process's handle count is
// the same after commands as before them (under Windows through
// GetProcessHandleCount, in the POSIX layer through its count of open handles),
// and on Windows, which hands out the lowest free handle values, handles
// opened afterwards get the values those opened before them had (Wine's count
// does not move when a handle is left open, but its values show it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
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

#ifdef _WIN32
// The values of 16 handles opened at once, then closed: the lowest free ones.
std::set<HANDLE> LowestFreeHandleValues() {
  std::set<HANDLE> values;
  for (int i = 0; i < 16; ++i) {
    HANDLE file = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    values.insert(file);
  }
  for (HANDLE file : values) CloseHandle(file);
  return values;
}

TEST(RunCommand, LeavesTheLowestFreeHandleValuesAsTheyWere) {
  std::string saved(GetEnvironmentValue("COMSPEC").View());
  SetComspec(QuietInterpreter());
  ASSERT_EQ(RunCommand("/C rem").exitCode, 0);
  std::set<HANDLE> before = LowestFreeHandleValues();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(RunCommand("/C rem").exitCode, 0);
  std::set<HANDLE> after = LowestFreeHandleValues();
  SetComspec(saved);
  EXPECT_EQ(after, before);
}
#endif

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
