// Starting a program with an application name and a command line, waiting
// for it, and its exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "conformance_support.h"
#include "win32.h"

namespace {

struct Started {
  BOOL ok;
  DWORD error;
  PROCESS_INFORMATION process;
};

Started Start(const std::string& application, std::string commandLine) {
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  Started started{};
  SetLastError(ERROR_SUCCESS);
  started.ok = CreateProcessA(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                              NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &started.process);
  started.error = started.ok ? ERROR_SUCCESS : GetLastError();
  return started;
}

class ChildSees : public testing::TestWithParam<const char*> {};

// The child gets the command line as built: everything after "- " byte for
// byte, quotes, backslashes and runs of blanks included. The wait lasts until
// it has ended, and its exit code comes back.
TEST_P(ChildSees, TheLineAfterTheFirstWordAndItsExitCodeComesBack) {
  std::string tail = GetParam();
  Started child = Start(conformance::OwnPath(), "- " + tail);
  ASSERT_TRUE(child.ok) << "error " << child.error;
  EXPECT_TRUE(CloseHandle(child.process.hThread));
  EXPECT_EQ(WaitForSingleObject(child.process.hProcess, INFINITE), WAIT_OBJECT_0);
  std::string report = conformance::ChildReportName(child.process.dwProcessId);
  EXPECT_EQ(conformance::ReadWholeFile(report), tail);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(child.process.hProcess, &code));
  EXPECT_EQ(code, conformance::kChildExitCode);
  EXPECT_TRUE(CloseHandle(child.process.hProcess));
  std::remove(report.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ChildSees,
    testing::Values("/C if not exist _EF95.LCF echo RUN = . ef95.dat> _EF95.LCH",
                    "/C reg.exe query \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quelbrook Media\" /v ef_folder "
                    ">tsl_temp.txt",
                    "/C echo SKU1 = 4608  two blanks",
                    "/C x \"C:\\Games\\\\\" /f \"a\\\"b\"",
                    " leading and trailing blank ",
                    ""));

// An empty application name, as when COMSPEC is absent: nothing starts.
TEST(CreateProcess, EmptyApplicationNameFailsWithPathNotFound) {
  Started child = Start("", "- /C echo never");
  EXPECT_FALSE(child.ok);
  EXPECT_EQ(child.error, ERROR_PATH_NOT_FOUND);
}

TEST(CreateProcess, MissingApplicationFailsWithFileNotFound) {
  Started child = Start(conformance::UniqueName("missing.exe"), "- /C echo never");
  EXPECT_FALSE(child.ok);
  EXPECT_EQ(child.error, ERROR_FILE_NOT_FOUND);
}

}  // namespace
