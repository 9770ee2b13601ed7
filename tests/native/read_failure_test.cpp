// A failed read of the listing file is fatal, whether it comes while a line is
// read or while the end-of-file test fetches more bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "e2e_support.h"
#include "install_folder.h"
#include "posix/read_fault.h"
#include "text_file.h"

namespace {

struct FaultCase {
  const char* what;
  std::string file;
  unsigned long failingRead;  // counted from the open
  DWORD error;                // the platform's error code
  int exitCode;               // the I/O error number; 0 when that read never comes
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.what; }

class ReadFailure : public testing::TestWithParam<FaultCase> {};

TEST_P(ReadFailure, EndsWithTheIoErrorNumber) {
  const FaultCase& c = GetParam();
  e2e::ScratchDir folder;
  e2e::WriteFileBytes(folder.File("tsl_temp.txt"), c.file);
  BoundedText<255> name(folder.File("tsl_temp.txt"));
  EXPECT_EXIT(
      {
        posix_layer::FailReadFileAt(c.failingRead, c.error);
        ReadQueryFile(name);
        std::exit(0);
      },
      testing::ExitedWithCode(c.exitCode), "");
}

// `count` lines of one character each, CR LF ended.
std::string Lines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "l\r\n";
  return lines;
}

const std::string k256 = std::string(254, 'x') + "\r\n";  // exactly one buffer

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFailure,
    testing::Values(
        FaultCase{"first_fill", "line\r\n", 1, 30, 161},
        FaultCase{"refill_inside_a_line", std::string(300, 'y') + "\r\n", 2, 5, 5},
        FaultCase{"refill_for_the_lf_after_a_cr", std::string(255, 'c') + "\r\n", 2, 32, 5},
        FaultCase{"refill_in_the_end_test", k256 + "2\r\n", 2, 19, 150},
        FaultCase{"end_test_at_the_file_end", k256, 2, 31, 162},
        FaultCase{"a_code_kept_as_it_is", "1\r\n", 1, 6, 6},
        // One ReadFile per 256 bytes: ten short lines take one read, and 262
        // bytes take two before the end test of line 3 asks for a third.
        FaultCase{"one_read_for_a_small_file", Lines(10), 2, 30, 0},
        FaultCase{"a_third_read_after_two_fills", k256 + "2\r\n3\r\n", 3, 30, 161}),
    [](const testing::TestParamInfo<FaultCase>& param) { return param.param.what; });

// Reading a file opened for writing fails as on Windows, with ERROR_ACCESS_DENIED.
TEST(ReadFailure, AFileOpenedForWritingCannotBeRead) {
  e2e::ScratchDir folder;
  BoundedText<255> name(folder.File("out.txt"));
  EXPECT_EXIT(
      {
        TextFile file;
        if (OpenTextFile(file, name, 'W')) ReadTextLine<200>(file);
      },
      testing::ExitedWithCode(5), "");
}

}  // namespace
