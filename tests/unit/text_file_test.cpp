// The text-file layer: its open modes and failures, and the I/O error numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "brief_hold.h"
#include "temp_folder.h"
#include "text_file.h"

#ifndef _WIN32
#include <vector>

#include "posix/test_clock.h"
#endif

namespace {

BoundedText<255> Name(const std::string& path) { return BoundedText<255>(path); }

struct NumberCase {
  DWORD code;
  std::uint16_t number;
};

TEST(IoErrorNumber, MapsTheDiskErrorsAndTheSharingViolation) {
  for (NumberCase c : {NumberCase{2, 2}, NumberCase{5, 5}, NumberCase{18, 18},
                       NumberCase{19, 150}, NumberCase{23, 154}, NumberCase{31, 162},
                       NumberCase{32, 5}, NumberCase{33, 33}, NumberCase{38, 38}}) {
    EXPECT_EQ(IoErrorNumber(c.code), c.number) << c.code;
  }
}

void Write(TextFile& file, const std::string& bytes) {
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(file.handle, bytes.data(), static_cast<DWORD>(bytes.size()), &put,
                        nullptr));
  ASSERT_EQ(put, bytes.size());
}

class OpenTextFileTest : public testing::Test {
 protected:
  // Opens `name` in the folder with `mode`, writes `bytes` and closes it.
  bool WriteWith(const std::string& name, char mode, const std::string& bytes) {
    TextFile file;
    if (!OpenTextFile(file, Name(folder.File(name)), mode)) return false;
    Write(file, bytes);
    CloseTextFile(file);
    return true;
  }

  unit::TempFolder folder;
};

TEST_F(OpenTextFileTest, CapitalWCreatesAndTruncates) {
  EXPECT_TRUE(WriteWith("new.txt", 'W', "first"));
  EXPECT_EQ(folder.Read("new.txt"), "first");
  EXPECT_TRUE(WriteWith("new.txt", 'W', "2nd"));
  EXPECT_EQ(folder.Read("new.txt"), "2nd");
}

TEST_F(OpenTextFileTest, EveryOtherLetterAppendsToAnExistingFile) {
  folder.Write("log.txt", "start;");
  for (char mode : {'A', 'w', 'r', ' '}) {
    EXPECT_TRUE(WriteWith("log.txt", mode, std::string(1, mode))) << mode;
  }
  EXPECT_EQ(folder.Read("log.txt"), "start;Awr ");
  EXPECT_FALSE(WriteWith("absent.txt", 'w', "x"));
  EXPECT_FALSE(std::filesystem::exists(folder.File("absent.txt")));
}

TEST_F(OpenTextFileTest, CapitalRReadsAnExistingFile) {
  folder.Write("in.txt", "line\r\n");
  TextFile file;
  ASSERT_TRUE(OpenTextFile(file, Name(folder.File("in.txt")), 'R'));
  EXPECT_EQ(file.openError, 0);
  EXPECT_EQ(ReadTextLine<200>(file).View(), "line");
  EXPECT_TRUE(AtTextEnd(file));
  CloseTextFile(file);
}

// 'U' reads as 'R' does, with write access for the flush; a missing file is
// not created.
TEST_F(OpenTextFileTest, CapitalUReadsAndFlushesAnExistingFile) {
  folder.Write("build.txt", "whole\r\n");
  TextFile file;
  ASSERT_TRUE(OpenTextFile(file, Name(folder.File("build.txt")), 'U'));
  EXPECT_EQ(ReadTextLine<200>(file).View(), "whole");
  EXPECT_TRUE(FlushTextFile(file));
  CloseTextFile(file);
  EXPECT_EQ(folder.Read("build.txt"), "whole\r\n");
  EXPECT_FALSE(OpenTextFile(file, Name(folder.File("absent.txt")), 'U'));
  EXPECT_FALSE(std::filesystem::exists(folder.File("absent.txt")));
}

// ReadTextBytes stores at most `capacity` bytes, across refills too: the
// byte past them in the caller's buffer stays as it was.
TEST_F(OpenTextFileTest, ReadTextBytesStopsAtTheCapacity) {
  std::string content;
  for (int i = 0; i < 600; ++i) content += static_cast<char>('a' + i % 26);
  folder.Write("long.txt", content);
  for (std::size_t capacity : {std::size_t{0}, std::size_t{121}, kTextBufferSize,
                               kTextBufferSize + 1, std::size_t{599}}) {
    TextFile file;
    ASSERT_TRUE(OpenTextFile(file, Name(folder.File("long.txt")), 'R'));
    std::string bytes(capacity + 1, '#');
    std::size_t length = 0;
    EXPECT_TRUE(ReadTextBytes(file, bytes.data(), capacity, length));
    EXPECT_EQ(length, capacity);
    CloseTextFile(file);
    EXPECT_EQ(bytes.substr(0, capacity), content.substr(0, capacity)) << capacity;
    EXPECT_EQ(bytes[capacity], '#') << capacity;
  }
}

TEST_F(OpenTextFileTest, SlashesInTheNameSeparateFolders) {
  folder.Write("in.txt", "x");
  TextFile file;
  std::string path = folder.File("in.txt");
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  ASSERT_TRUE(OpenTextFile(file, Name(path), 'R')) << path;
  CloseTextFile(file);
}

struct FailureCase {
  const char* what;
  const char* name;      // inside the folder
  char mode;
  std::uint16_t number;  // the I/O error number the failed open leaves
};

// Test names and failure messages show the case by what it opens.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class OpenFailure : public OpenTextFileTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(OpenFailure, GivesFalseAndTheMappedNumber) {
  const FailureCase& c = GetParam();
  TextFile file;
  EXPECT_FALSE(OpenTextFile(file, Name(folder.File(c.name)), c.mode));
  EXPECT_EQ(file.openError, c.number);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);  // the failure was taken and cleared
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFailure,
    testing::Values(FailureCase{"missing_file", "absent.txt", 'R', 2},
                    FailureCase{"missing_folder_on_the_way", "absent/x.txt", 'R', 3},
                    FailureCase{"missing_file_for_appending", "absent.txt", 'a', 2},
                    FailureCase{"folder_for_reading", ".", 'R', 5},
                    FailureCase{"folder_for_writing", ".", 'W', 5}),
    [](const testing::TestParamInfo<FailureCase>& param) { return param.param.what; });

// The file is opened without sharing, so any handle already open on it (ours
// or another's, shared or not) makes the open fail with 32, numbered 5, once
// it has been tried for 2 s (natively on the test's clock, which Sleep moves
// on at once).
TEST_F(OpenTextFileTest, AFileHeldOpenCannotBeOpenedAgain) {
#ifndef _WIN32
  std::vector<DWORD> sleeps;
  posix_layer::UseTestClock(&sleeps);
#endif
  std::string path = folder.Write("held.txt", "x");
  TextFile first;
  ASSERT_TRUE(OpenTextFile(first, Name(path), 'R'));
  TextFile second;
  EXPECT_FALSE(OpenTextFile(second, Name(path), 'R'));
  EXPECT_EQ(second.openError, 5);
  CloseTextFile(first);
  ASSERT_TRUE(OpenTextFile(second, Name(path), 'R'));
  CloseTextFile(second);

  HANDLE shared = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(shared, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(OpenTextFile(second, Name(path), 'W'));
  EXPECT_EQ(second.openError, 5);
  CloseHandle(shared);
  EXPECT_EQ(folder.Read("held.txt"), "x");  // the refused 'W' truncated nothing
#ifndef _WIN32
  posix_layer::UseTestClock(nullptr);
  DWORD waited = 0;
  for (DWORD pause : sleeps) waited += pause;
  EXPECT_EQ(waited, 2 * kBriefHoldBound);
#endif
}

}  // namespace
