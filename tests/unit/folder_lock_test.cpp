// The folder lock: an exclusive open of its file, waited for while another
// holds it, given up at once where the file can't be opened at all.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "folder_lock.h"
#include "temp_folder.h"
#include "win32.h"

namespace {

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// An open of `path` as the lock opens it: no sharing, created if missing.
HANDLE OpenExclusively(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

class FolderLock : public testing::Test {
 protected:
  unit::TempFolder folder;
  std::string lock = folder.File("_EF95.LCK");
};

TEST_F(FolderLock, WhileHeldNoOtherOpenSucceedsAndReleasingDeletesTheFile) {
  ASSERT_TRUE(TakeFolderLock(lock.c_str()));
  EXPECT_TRUE(Exists(lock));
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(OpenExclusively(lock), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  ReleaseFolderLock();
  EXPECT_FALSE(Exists(lock));
}

// A file left by a process that was killed holding the lock locks nothing.
TEST_F(FolderLock, ALeftoverLockFileIsTakenAtOnceAndDeletedOnRelease) {
  folder.Write("_EF95.LCK", "left by a killed pass");
  ASSERT_TRUE(TakeFolderLock(lock.c_str()));
  ReleaseFolderLock();
  EXPECT_FALSE(Exists(lock));
}

TEST_F(FolderLock, WaitsUntilTheHolderLetsGo) {
  HANDLE holder = OpenExclusively(lock);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  std::atomic<bool> letGo{false};
  std::thread other([&] {
    Sleep(200);
    letGo = true;
    CloseHandle(holder);
  });
  EXPECT_TRUE(TakeFolderLock(lock.c_str()));
  EXPECT_TRUE(letGo);
  other.join();
  ReleaseFolderLock();
  EXPECT_FALSE(Exists(lock));
}

struct UnopenableCase {
  const char* name;
  const char* lockName;  // inside the scratch folder
  bool makeFolder;       // a folder of the lock's name is made first
};

void PrintTo(const UnopenableCase& c, std::ostream* out) { *out << c.name; }

class UnopenableLock : public FolderLock, public testing::WithParamInterface<UnopenableCase> {};

// Nothing to wait for: the lock is not taken and the caller goes on without it.
TEST_P(UnopenableLock, IsGivenUpAndNothingIsHeld) {
  std::string path = folder.File(GetParam().lockName);
  if (GetParam().makeFolder) std::filesystem::create_directory(path);
  EXPECT_FALSE(TakeFolderLock(path.c_str()));
  ReleaseFolderLock();
  EXPECT_EQ(Exists(path), GetParam().makeFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnopenableLock,
    testing::Values(UnopenableCase{"InAMissingFolder", "missing/_EF95.LCK", false},
                    UnopenableCase{"AFolderOfItsName", "_EF95.LCK", true}),
    [](const testing::TestParamInfo<UnopenableCase>& param) { return param.param.name; });

}  // namespace
