// The registration commands for the folder texts of a table taken from the
// chain fuzzer's corpus, run through Wine's cmd.exe and reg.exe: where the
// stand-ins are the only other judge, Wine's interpreters must store every
// folder the tool quotes byte for byte, and InstallPath as it and "\EF95.EXE".
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "command_runner.h"
#include "edition_registration.h"
#include "wine_support.h"

namespace {

constexpr const char* kEditionKey = "SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition";

// The table's folders: one a line, in hexadecimal, "#" lines left out.
std::vector<std::string> TableFolders() {
  std::ifstream table(wine_test::BinDir() + "\\registration_folders.txt");
  std::vector<std::string> folders;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::string folder;
    for (std::size_t at = 0; at + 1 < line.size(); at += 2) {
      folder += static_cast<char>(std::stoi(line.substr(at, 2), nullptr, 16));
    }
    folders.push_back(folder);
  }
  return folders;
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::string StoredText(const char* name) {
  DWORD type = 0;
  std::string data;
  if (!wine_test::QueryValue(kEditionKey, name, &type, &data) || type != REG_SZ) return "(none)";
  return data;
}

TEST(RegistrationTable, WinesInterpretersStoreEveryQuotedFolderExactly) {
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  SetEnvironmentVariableA("COMSPEC", (std::string(system) + "\\cmd.exe").c_str());
  std::vector<std::string> folders = TableFolders();
  ASSERT_GE(folders.size(), 100u);
  std::size_t quoted = 0;
  for (const std::string& folder : folders) {
    if (!FolderCanBeQuoted(folder)) continue;
    ++quoted;
    wine_test::DeleteKey(kEditionKey);
    RunCommand(BuildFolderPathCommand(folder).View());
    RunCommand(BuildInstallPathCommand(folder).View());
    EXPECT_EQ(StoredText("FolderPath"), folder + '\0') << "folder " << Hex(folder);
    EXPECT_EQ(StoredText("InstallPath"), folder + "\\EF95.EXE" + '\0') << "folder " << Hex(folder);
  }
  EXPECT_GE(quoted, 50u);
}

}  // namespace
