// MultiByteToWideChar and WideCharToMultiByte between the pages a listing and
// a command line are in (437 and 1252, and the double-byte 932, 936, 949 and
// 950), as the folder's conversion uses them, and IsDBCSLeadByteEx, which the
// registration reads a folder's letters with.
#include <gtest/gtest.h>

#include <string>

#include "posix/tables/lead_bytes.h"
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

// Many letters of the double-byte pages have 0x5C, the backslash's byte, as
// their trail byte; read as Unicode they are one letter, no backslash.
TEST(CodePages, ATrailByte5CIsPartOfTheLetter) {
  struct Letter {
    UINT page;
    const char* bytes;
    WCHAR unit;
  };
  for (const Letter& letter : {Letter{932, "\x94\x5C", 0x80FD}, Letter{932, "\x95\x5C", 0x8868},
                               Letter{936, "\x81\x5C", 0x4E57}, Letter{950, "\xA5\x5C", 0x529F}}) {
    EXPECT_TRUE(IsDBCSLeadByteEx(letter.page, static_cast<BYTE>(letter.bytes[0]))) << letter.page;
    EXPECT_FALSE(IsDBCSLeadByteEx(letter.page, 0x5C)) << letter.page;
    WCHAR wide[2] = {};
    ASSERT_EQ(MultiByteToWideChar(letter.page, 0, letter.bytes, 2, wide, 2), 1) << letter.page;
    EXPECT_EQ(wide[0], letter.unit) << letter.page;
    char bytes[3] = {};
    ASSERT_EQ(WideCharToMultiByte(letter.page, 0, wide, 1, bytes, 2, nullptr, nullptr), 2);
    EXPECT_EQ(std::string(bytes), letter.bytes) << letter.page;
  }
}

// The POSIX layer's lead bytes are Windows' own, byte for byte.
TEST(CodePages, LeadBytesAreWindowsOwn) {
  for (const PageLeadBytes& lead : kPageLeadBytes) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      EXPECT_EQ(IsDBCSLeadByteEx(lead.page, static_cast<BYTE>(byte)) != FALSE,
                IsLeadByteOf(lead.page, byte))
          << lead.page << " " << byte;
    }
  }
}

// The single-byte pages have no lead bytes; 949's trail bytes are never 0x5C.
TEST(CodePages, SingleBytePagesHaveNoLeadBytes) {
  for (UINT page : {437u, 850u, 1252u}) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      EXPECT_FALSE(IsDBCSLeadByteEx(page, static_cast<BYTE>(byte))) << page << " " << byte;
    }
  }
  EXPECT_TRUE(IsDBCSLeadByteEx(949, 0xC7));
  EXPECT_FALSE(IsDBCSLeadByteEx(949, 0x41));
}

}  // namespace
