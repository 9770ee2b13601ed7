// CreateFileA and ReadFile as the temporary file's reader uses them, DeleteFileA
// as the folder lock uses it, FlushFileBuffers as the build file's check uses
// it, GetFileInformationByHandle as the check for linked names uses it, with
// the error codes of their failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "conformance_support.h"
#include "win32.h"


namespace {

// The reader's open: GENERIC_READ, no sharing, inheritable, OPEN_EXISTING.
HANDLE OpenForReading(const std::string& name, DWORD* error) {
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  SetLastError(ERROR_SUCCESS);
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, 0, &security, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  *error = GetLastError();
  return file;
}

// A file of the current folder with `bytes` in it, removed at the end.
struct TempFile {
  explicit TempFile(const std::string& bytes) : name(conformance::UniqueName("file.txt")) {
    conformance::WriteWholeFile(name, bytes);
  }
  ~TempFile() { std::remove(name.c_str()); }
  std::string name;
};

struct OpenFailure {
  const char* label;
  std::string (*name)();
  DWORD error;
};

void PrintTo(const OpenFailure& failure, std::ostream* out) { *out << failure.label; }

class OpenFails : public testing::TestWithParam<OpenFailure> {};

TEST_P(OpenFails, WithTheErrorCodeOfWindows) {
  const OpenFailure& failure = GetParam();
  DWORD error = 0;
  std::string name = failure.name();
  HANDLE file = OpenForReading(name, &error);
  EXPECT_EQ(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, failure.error);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  conformance::RemoveFolder(name);
}

std::string MissingFile() { return conformance::UniqueName("missing.txt"); }
std::string FileInMissingFolder() { return conformance::UniqueName("missing") + "\\file.txt"; }
std::string Folder() {
  std::string name = conformance::UniqueName("folder");
  conformance::MakeFolder(name);
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, OpenFails,
    testing::Values(OpenFailure{"MissingFile", MissingFile, ERROR_FILE_NOT_FOUND},
                    OpenFailure{"MissingFolder", FileInMissingFolder, ERROR_PATH_NOT_FOUND},
                    OpenFailure{"Folder", Folder, ERROR_ACCESS_DENIED}),
    [](const testing::TestParamInfo<OpenFailure>& param) { return param.param.label; });

TEST(CreateFile, FileHeldOpenWithoutSharingCannotBeOpenedAgain) {
  TempFile temp("held");
  DWORD error = 0;
  HANDLE first = OpenForReading(temp.name, &error);
  ASSERT_NE(first, INVALID_HANDLE_VALUE) << "error " << error;
  HANDLE second = OpenForReading(temp.name, &error);
  EXPECT_EQ(second, INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(CloseHandle(first));
  HANDLE again = OpenForReading(temp.name, &error);
  EXPECT_NE(again, INVALID_HANDLE_VALUE) << "error " << error;
  CloseHandle(again);
}

TEST(CreateFile, FileHeldOpenBySharingWriterCannotBeOpenedWithoutSharing) {
  TempFile temp("shared");
  HANDLE writer = CreateFileA(temp.name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  DWORD error = 0;
  HANDLE reader = OpenForReading(temp.name, &error);
  EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, ERROR_SHARING_VIOLATION);
  CloseHandle(writer);
}

// A second open beside a first that shares only part: refused with a sharing
// violation when it asks for an access the first does not share, or does not
// share an access the first has (the folder lock's opens meeting others').
struct ShareCase {
  const char* label;
  DWORD firstAccess, firstShare, secondAccess, secondShare;
  bool opens;
};

void PrintTo(const ShareCase& c, std::ostream* out) { *out << c.label; }

class SecondOpen : public testing::TestWithParam<ShareCase> {};

TEST_P(SecondOpen, MeetsTheFirstOpensSharing) {
  const ShareCase& c = GetParam();
  TempFile temp("shared");
  HANDLE first = CreateFileA(temp.name.c_str(), c.firstAccess, c.firstShare, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  SetLastError(ERROR_SUCCESS);
  HANDLE second = CreateFileA(temp.name.c_str(), c.secondAccess, c.secondShare, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD error = GetLastError();
  EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.opens);
  if (!c.opens) {
    EXPECT_EQ(error, ERROR_SHARING_VIOLATION);
  }
  if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
  CloseHandle(first);
}

constexpr DWORD kRead = GENERIC_READ, kWrite = GENERIC_WRITE;
constexpr DWORD kBoth = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kShareRead = FILE_SHARE_READ, kShareWrite = FILE_SHARE_WRITE,
                kShareBoth = FILE_SHARE_READ | FILE_SHARE_WRITE;

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondOpen,
    testing::Values(
        ShareCase{"WriterSharingReadRefusesAWriter", kWrite, kShareRead, kBoth, kShareBoth, false},
        ShareCase{"WriterSharingReadLetsAReaderIn", kWrite, kShareRead, kRead, kShareBoth, true},
        ShareCase{"ReaderSharingReadRefusesAWriter", kRead, kShareRead, kWrite, kShareBoth, false},
        ShareCase{"ReaderSharingWriteRefusesAReader", kRead, kShareWrite, kRead, kShareBoth, false},
        ShareCase{"ReaderSharingWriteLetsAWriterIn", kRead, kShareWrite, kWrite, kShareBoth, true},
        ShareCase{"SharerRefusesOneThatKeepsItsWriteOut", kBoth, kShareBoth, kRead, kShareRead,
                  false},
        ShareCase{"ReaderLetsInOneSharingOnlyRead", kRead, kShareBoth, kRead, kShareRead, true}),
    [](const testing::TestParamInfo<ShareCase>& param) { return param.param.label; });

TEST(ReadFile, GivesTheBytesThenZeroBytesAtTheEnd) {
  TempFile temp("line 1\r\nline 2\n\x1a");
  DWORD error = 0;
  HANDLE file = OpenForReading(temp.name, &error);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileType(file), FILE_TYPE_DISK);
  char buffer[256];
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(file, buffer, 4, &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), "line");
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), " 1\r\nline 2\n\x1a");
  got = 99;
  EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(CloseHandle(file));
}

TEST(ReadFile, OnAHandleOpenedForWritingFailsWithAccessDenied) {
  TempFile temp("data");
  HANDLE file = CreateFileA(temp.name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char buffer[16];
  DWORD got = 99;
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(got, 0u);
  CloseHandle(file);
}

// The build file's check opens it for writing too, so that it can be flushed:
// "The file handle must have the GENERIC_WRITE access right" (FlushFileBuffers).
TEST(FlushFileBuffers, NeedsAHandleWithWriteAccess) {
  TempFile temp("data");
  DWORD error = 0;
  HANDLE reader = OpenForReading(temp.name, &error);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(FlushFileBuffers(reader));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(reader);
  HANDLE updater = CreateFileA(temp.name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(updater, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(FlushFileBuffers(updater));
  CloseHandle(updater);
}

bool Exists(const std::string& name) {
  DWORD error = 0;
  HANDLE file = OpenForReading(name, &error);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return file != INVALID_HANDLE_VALUE || error != ERROR_FILE_NOT_FOUND;
}

class DeleteHeldFileAsOnNt : public testing::TestWithParam<DWORD> {};

// NT behaviour, wherever this runs: whether the holder shares the file or not,
// it is not deleted while held. Wine deletes so at every Windows version it
// reports (win95 included), and so does the POSIX layer unless its test switch
// HANDOVER_TEST_DELETE_AS_WIN95=1 asks for Windows 95's delete, which removes
// a held file. The tool relies on neither: it deletes no file itself.
TEST_P(DeleteHeldFileAsOnNt, FailsWithASharingViolationUntilTheHandleIsClosed) {
  TempFile temp("held");
  HANDLE holder = CreateFileA(temp.name.c_str(), GENERIC_READ | GENERIC_WRITE, GetParam(), nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(DeleteFileA(temp.name.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(Exists(temp.name));
  CloseHandle(holder);
  EXPECT_TRUE(DeleteFileA(temp.name.c_str()));
  EXPECT_FALSE(Exists(temp.name));
}

INSTANTIATE_TEST_SUITE_P(ShareModes, DeleteHeldFileAsOnNt,
                         testing::Values(DWORD{0}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}));

TEST(DeleteFileA, FailsOnAMissingFileAndOnAFolder) {
  std::string missing = MissingFile();
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(DeleteFileA(missing.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  std::string folder = Folder();
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(DeleteFileA(folder.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(conformance::RemoveFolder(folder), 0);
}

// The check for linked names: an open for no access at all, which another
// open without sharing does not refuse, and the file's count of names.
TEST(GetFileInformationByHandle, CountsTheFilesHardLinksThroughAnOpenForNoAccess) {
  TempFile temp("linked");
  const std::string second = conformance::UniqueName("second.txt");
  DWORD error = 0;
  HANDLE held = OpenForReading(temp.name, &error);
  ASSERT_NE(held, INVALID_HANDLE_VALUE) << "error " << error;
  for (DWORD links : {1u, 2u}) {
    if (links == 2) {
      ASSERT_TRUE(conformance::MakeHardLink(second, temp.name));
    }
    HANDLE file = CreateFileA(temp.name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    BY_HANDLE_FILE_INFORMATION information = {};
    EXPECT_TRUE(GetFileInformationByHandle(file, &information));
    EXPECT_EQ(information.nNumberOfLinks, links);
    EXPECT_EQ(information.nFileSizeLow, 6u);
    EXPECT_EQ(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    CloseHandle(file);
  }
  CloseHandle(held);
  std::remove(second.c_str());
}

TEST(CreateFile, TakesBackslashesAsFolderSeparators) {
  std::string folder = conformance::UniqueName("sub");
  ASSERT_EQ(conformance::MakeFolder(folder), 0);
  std::string inside = folder + "/inside.txt";
  conformance::WriteWholeFile(inside, "x");
  DWORD error = 0;
  HANDLE file = OpenForReading(folder + "\\inside.txt", &error);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << "error " << error;
  CloseHandle(file);
  std::remove(inside.c_str());
  conformance::RemoveFolder(folder);
}

}  // namespace
