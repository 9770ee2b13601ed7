// GetFileAttributesA and a read-only file as the pass checks them (the live
// copy after del, a leftover listing, the recorded folder), SetErrorMode
// around that check, and GetCurrentDirectoryA as the check for a network
// folder reads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "conformance_support.h"
#include "win32.h"

#ifndef _WIN32
#include <sys/stat.h>

#include "dos_attributes_or_skip.h"
#endif

namespace {

// Gives `name` Windows' read-only attribute, or takes it away again.
void SetReadOnly(const std::string& name, bool readOnly) {
#ifdef _WIN32
  ASSERT_TRUE(SetFileAttributesA(name.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY
                                                        : FILE_ATTRIBUTE_NORMAL));
#else
  ASSERT_EQ(chmod(name.c_str(), readOnly ? 0444 : 0644), 0);
#endif
}

TEST(FileAttributes, TellAMissingFileAFolderAndAReadOnlyFile) {
  std::string name = conformance::UniqueName("attributes.txt");
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetFileAttributesA(name.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  conformance::WriteWholeFile(name, "x");
  DWORD plain = GetFileAttributesA(name.c_str());
  ASSERT_NE(plain, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(plain & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY), 0u);
  SetReadOnly(name, true);
  EXPECT_NE(GetFileAttributesA(name.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  SetReadOnly(name, false);
  std::remove(name.c_str());

  std::string folder = conformance::UniqueName("attributes.dir");
  ASSERT_EQ(conformance::MakeFolder(folder), 0);
  EXPECT_NE(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  conformance::RemoveFolder(folder);
}

// The hidden and system attributes, as a leftover listing may have them. Wine
// keeps them in user.DOSATTRIB ("0x2" for hidden), where our layer reads them.
TEST(FileAttributes, TellHiddenAndSystemFiles) {
  struct Case {
    DWORD attributes;
    const char* dosAttrib;
  };
  for (Case c : {Case{FILE_ATTRIBUTE_HIDDEN, "0x2"}, Case{FILE_ATTRIBUTE_SYSTEM, "0x4"},
                 Case{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, "0x6"}}) {
    std::string name = conformance::UniqueName("hidden.txt");
    conformance::WriteWholeFile(name, "x");
#ifdef _WIN32
    ASSERT_TRUE(SetFileAttributesA(name.c_str(), c.attributes));
#else
    SET_DOS_ATTRIBUTES_OR_SKIP(name, c.dosAttrib);
#endif
    DWORD seen = GetFileAttributesA(name.c_str());
    std::remove(name.c_str());
    EXPECT_EQ(seen & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY),
              c.attributes)
        << c.dosAttrib;
  }
}

// Windows refuses anyone a read-only file for writing; Wine run as root does not.
TEST(FileAttributes, AReadOnlyFileIsNotOpenedForWriting) {
  std::string name = conformance::UniqueName("readonly.txt");
  conformance::WriteWholeFile(name, "kept");
  SetReadOnly(name, true);
  SetLastError(ERROR_SUCCESS);
  HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD error = GetLastError();
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  SetReadOnly(name, false);
  std::remove(name.c_str());
#ifdef _WIN32
  if (file != INVALID_HANDLE_VALUE) GTEST_SKIP() << "Wine run as root opens it all the same";
#endif
  EXPECT_EQ(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
}

// The recorded folder is looked up by its whole name from a drive's root:
// the current folder's, with and without a trailing backslash, and that root.
// A name with a TAB, "<", ">" or "|" is refused, as Windows refuses it.
TEST(FileAttributes, FindAFolderFromItsDriveAndRefuseWhatNoNameHolds) {
  char current[261] = {};
  DWORD length = GetCurrentDirectoryA(sizeof current, current);
  ASSERT_GT(length, 2u);
  std::string folder(current, length);
  for (const std::string& name : {folder, folder + "\\", folder.substr(0, 3)}) {
    DWORD attributes = GetFileAttributesA(name.c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << name;
    EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u) << name;
  }
  for (const char* refused : {"\\a\tb", "\\a<b", "\\a>b", "\\a|b"}) {
    EXPECT_EQ(GetFileAttributesA((folder + refused).c_str()), INVALID_FILE_ATTRIBUTES) << refused;
  }
}

// Win32 normalises a name before it looks it up: its last part loses its
// trailing dots and blanks, an inner part at most one trailing dot. So a
// folder "iron" is found as "iron. .", but "iron. .\EF95.EXE" is not in it.
TEST(FileAttributes, DropTrailingDotsAndBlanksFromTheLastPartOnly) {
  enum Found { kMissing, kFolder, kFile };
  struct Lookup {
    const char* after;  // what follows the folder's name
    Found found;
    DWORD error;        // the error when missing
  };
  std::string folder = conformance::UniqueName("iron");
  ASSERT_EQ(conformance::MakeFolder(folder), 0);
  conformance::WriteWholeFile(folder + "/EF95.EXE", "x");
  for (const Lookup& lookup :
       {Lookup{". .", kFolder, 0}, Lookup{" ", kFolder, 0}, Lookup{"\\EF95.EXE. .", kFile, 0},
        Lookup{".\\EF95.EXE", kFile, 0}, Lookup{". .\\EF95.EXE", kMissing, ERROR_PATH_NOT_FOUND},
        Lookup{" \\EF95.EXE", kMissing, ERROR_PATH_NOT_FOUND},
        Lookup{". .\\", kMissing, ERROR_FILE_NOT_FOUND}}) {
    std::string name = folder + lookup.after;
    SetLastError(ERROR_SUCCESS);
    DWORD attributes = GetFileAttributesA(name.c_str());
    if (lookup.found == kMissing) {
      EXPECT_EQ(attributes, INVALID_FILE_ATTRIBUTES) << name;
      EXPECT_EQ(GetLastError(), lookup.error) << name;
    } else {
      EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << name;
      EXPECT_EQ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, lookup.found == kFolder) << name;
    }
  }
  std::remove((folder + "/EF95.EXE").c_str());
  conformance::RemoveFolder(folder);
}

TEST(ErrorMode, GivesBackTheModeItReplaces) {
  UINT before = SetErrorMode(SEM_FAILCRITICALERRORS);
  EXPECT_EQ(SetErrorMode(before), static_cast<UINT>(SEM_FAILCRITICALERRORS));
}

TEST(CurrentDirectory, StartsWithADriveLetterAndTellsTheRoomItNeeds) {
  char folder[261] = {};
  DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
  ASSERT_GT(length, 2u);
  ASSERT_LT(length, sizeof folder);
  EXPECT_EQ(std::string(folder).size(), length);
  EXPECT_EQ(folder[1], ':') << folder;
  EXPECT_EQ(folder[2], '\\') << folder;
  char small[2] = {};
  EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), length + 1);
}

}  // namespace
