// MultiByteToWideChar and WideCharToMultiByte between the pages a listing and
// a command line are in (437 and 1252), as the folder's conversion uses them.
#include <gtest/gtest.h>

#include "win32.h"

namespace {

TEST(CodePages, UWithDiaeresisIs9AIn437AndDCIn1252) {
  WCHAR unit = 0;
  ASSERT_EQ(MultiByteToWideChar(437, 0, "\x9A", 1, &unit, 1), 1);
  EXPECT_EQ(unit, 0x00DC);
  char ansi = 0;
  ASSERT_EQ(WideCharToMultiByte(1252, 0, &unit, 1, &ansi, 1, nullptr, nullptr), 1);
  EXPECT_EQ(static_cast<unsigned char>(ansi), 0xDCu);
}

// Light shade (0xB0 in 437) is not in 1252: whatever it becomes there, a
// default character or a look-alike, it does not read back as itself.
TEST(CodePages, ACharacterThePageLacksDoesNotReadBackTheSame) {
  WCHAR shade = 0;
  ASSERT_EQ(MultiByteToWideChar(437, 0, "\xB0", 1, &shade, 1), 1);
  EXPECT_EQ(shade, 0x2591);
  char ansi = 0;
  ASSERT_EQ(WideCharToMultiByte(1252, 0, &shade, 1, &ansi, 1, nullptr, nullptr), 1);
  WCHAR back = 0;
  ASSERT_EQ(MultiByteToWideChar(1252, 0, &ansi, 1, &back, 1), 1);
  EXPECT_NE(back, shade);
}

TEST(CodePages, AShortBufferGivesNothingAndSaysSo) {
  WCHAR wide[2] = {};
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(MultiByteToWideChar(437, 0, "abc", 3, wide, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  char bytes[2] = {};
  const WCHAR text[] = {'a', 'b', 'c'};
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, text, 3, bytes, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace
