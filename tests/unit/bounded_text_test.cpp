// A bounded text keeps the start of a longer value and holds any byte.
#include <gtest/gtest.h>

#include <string>

#include "bounded_text.h"

TEST(BoundedText, StoringALongerValueKeepsItsFirstCharacters) {
  BoundedText<5> text{std::string_view("abcdefg")};
  EXPECT_EQ(text.View(), "abcde");
}

TEST(BoundedText, AppendingStopsAtTheCapacity) {
  BoundedText<4> text{std::string_view("ab")};
  text.Append("cde");
  text.Append('f');
  EXPECT_EQ(text.View(), "abcd");
}

TEST(BoundedText, HoldsNulAndHighBytes) {
  std::string bytes("a\0\xff", 3);
  BoundedText<255> text{std::string_view(bytes)};
  EXPECT_EQ(text.Length(), 3u);
  EXPECT_EQ(text.View(), bytes);
}
