// The environment block: NUL-ended NAME=VALUE entries, then one empty entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win32.h"

namespace {

std::vector<std::string> BlockEntries() {
  std::vector<std::string> entries;
  LPCH block = GetEnvironmentStringsA();
  EXPECT_NE(block, nullptr);
  if (block == nullptr) return entries;
  for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
    entries.emplace_back(entry);
  }
  EXPECT_TRUE(FreeEnvironmentStringsA(block));
  return entries;
}

TEST(EnvironmentBlock, EveryEntryIsANameAnEqualsSignAndAValue) {
  std::vector<std::string> entries = BlockEntries();
  ASSERT_FALSE(entries.empty());
  for (const std::string& entry : entries) {
    // Entries of an empty name ("=C:=C:\...") may stand first; they still hold "=".
    EXPECT_NE(entry.find('=', 1), std::string::npos) << entry;
  }
}

TEST(EnvironmentBlock, HoldsThePathThatTheRuntimeSees) {
  const char* path = std::getenv("PATH");
  ASSERT_NE(path, nullptr);
  int found = 0;
  for (const std::string& entry : BlockEntries()) {
    std::size_t equals = entry.find('=', 1);
    std::string name = entry.substr(0, equals);
    for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (name != "PATH") continue;
    ++found;
    EXPECT_EQ(entry.substr(equals + 1), path);
  }
  EXPECT_EQ(found, 1);
}

// The pass sets NoDefaultCurrentDirectoryInExePath for its registry commands
// and removes it for the launcher stage: the block, which a started program
// inherits, holds it in between.
TEST(SetEnvironmentVariable, SetsAndRemovesAnEntryOfTheBlock) {
  const std::string entry = "NoDefaultCurrentDirectoryInExePath=1";
  auto holds = [&] {
    std::vector<std::string> entries = BlockEntries();
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
  };
  EXPECT_FALSE(holds());
  EXPECT_TRUE(SetEnvironmentVariableA("NoDefaultCurrentDirectoryInExePath", "1"));
  EXPECT_TRUE(holds());
  EXPECT_TRUE(SetEnvironmentVariableA("NoDefaultCurrentDirectoryInExePath", nullptr));
  EXPECT_FALSE(holds());
}

}  // namespace
