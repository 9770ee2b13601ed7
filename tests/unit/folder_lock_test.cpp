// The folder lock: a byte-range lock on its file, waited for while another
// handle holds it, given up at the bound, and not taken where the file can't
// be opened at all. The file itself stays.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <time.h>

#include <vector>

#include "posix/test_clock.h"
#endif

#include "folder_lock.h"
#include "temp_folder.h"
#include "win32.h"

namespace {

constexpr DWORD kLongBound = 60000;

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// A handle of the test's own on `path`, shared as the lock's are, opened for
// reading only when `readOnly`.
HANDLE OpenShared(const std::string& path, bool readOnly = false) {
  return CreateFileA(path.c_str(), readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     readOnly ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The processor time this process has used so far.
std::chrono::milliseconds ProcessorTime() {
#ifdef _WIN32
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  auto ticks = [](FILETIME t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return std::chrono::milliseconds((ticks(kernel) + ticks(user)) / 10000);
#else
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return std::chrono::milliseconds(used.tv_sec * 1000 + used.tv_nsec / 1000000);
#endif
}

// When the waiting callback ran, in ticks, and how often.
DWORD waitingShownAt = 0;
int waitingShown = 0;
void RecordWaiting() {
  waitingShownAt = GetTickCount();
  ++waitingShown;
}

class FolderLock : public testing::Test {
 protected:
  void SetUp() override { waitingShown = 0; }
  void TearDown() override { ReleaseFolderLock(); }

  FolderLockResult Take(DWORD bound = kLongBound) {
    return TakeFolderLock(lock.c_str(), bound, RecordWaiting);
  }

  unit::TempFolder folder;
  std::string lock = folder.File("_EF95.LCK");
};

TEST_F(FolderLock, WhileHeldNoOtherHandleLocksAndReleasingKeepsTheEmptyFile) {
  ASSERT_EQ(Take(), FolderLockResult::Held);
  HANDLE other = OpenShared(lock);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(LockFile(other, 0, 0, 1, 0));
  EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
  ReleaseFolderLock();
  EXPECT_TRUE(LockFile(other, 0, 0, 1, 0));
  CloseHandle(other);
  EXPECT_TRUE(Exists(lock));
  EXPECT_EQ(folder.Read("_EF95.LCK"), "");
}

// A file left by a process that was killed holding the lock locks nothing:
// taken at the first try, so the waiting line never shows.
TEST_F(FolderLock, ALeftoverLockFileIsTakenAtOnce) {
  folder.Write("_EF95.LCK", "left by a killed pass");
  DWORD started = GetTickCount();
  ASSERT_EQ(Take(), FolderLockResult::Held);
  EXPECT_LT(GetTickCount() - started, 1000u);
  EXPECT_EQ(waitingShown, 0);
}

// The waiting line once, after a second; the lock as soon as the holder lets
// go; and between the tries the waiter sleeps rather than spins.
TEST_F(FolderLock, WaitsUntilTheHolderLetsGoAndSaysSoAfterASecond) {
  HANDLE holder = OpenShared(lock);
  ASSERT_TRUE(LockFile(holder, 0, 0, 1, 0));
  DWORD started = GetTickCount();
  DWORD letGoAt = 0;
  std::thread other([&] {
    Sleep(2500);
    letGoAt = GetTickCount();
    UnlockFile(holder, 0, 0, 1, 0);
    CloseHandle(holder);
  });
  std::chrono::milliseconds processorBefore = ProcessorTime();
  EXPECT_EQ(Take(), FolderLockResult::Held);
  std::chrono::milliseconds processorUsed = ProcessorTime() - processorBefore;
  other.join();
  EXPECT_GE(GetTickCount() - started, 2500u);
  EXPECT_LE(GetTickCount() - letGoAt, 1000u) << "taken long after the holder let go";
  EXPECT_EQ(waitingShown, 1);
  EXPECT_GE(waitingShownAt - started, 1000u);
  EXPECT_LT(waitingShownAt - started, 2500u);
  EXPECT_LT(processorUsed.count(), 500) << "the waiter spins";
}

// A holder that never lets go: the waiter gives up at the bound, holding nothing.
TEST_F(FolderLock, GivesUpAtTheBound) {
  HANDLE holder = OpenShared(lock);
  ASSERT_TRUE(LockFile(holder, 0, 0, 1, 0));
  constexpr DWORD kBound = 1500;
  DWORD started = GetTickCount();
  EXPECT_EQ(Take(kBound), FolderLockResult::GaveUp);
  DWORD waited = GetTickCount() - started;
  EXPECT_GE(waited, kBound);
  EXPECT_LT(waited, kBound + 1000);
  EXPECT_EQ(waitingShown, 1);
  CloseHandle(holder);
  HANDLE after = OpenShared(lock);
  EXPECT_TRUE(LockFile(after, 0, 0, 1, 0)) << "the waiter that gave up holds the lock";
  CloseHandle(after);
}

struct OpenerCase {
  const char* name;
  DWORD access;
  DWORD shareMode;
};

void PrintTo(const OpenerCase& c, std::ostream* out) { *out << c.name; }

class OtherOpener : public FolderLock, public testing::WithParamInterface<OpenerCase> {};

// A handle that another program holds on the lock file, sharing less than the
// lock's opens need (a scanner that shares nothing, a writer that shares only
// reading), is waited for like a holder of the lock, and the lock is taken
// only once it has gone: not at once, nor through an open for reading alone.
TEST_P(OtherOpener, IsWaitedForUntilItCloses) {
  HANDLE opener = CreateFileA(lock.c_str(), GetParam().access, GetParam().shareMode, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(opener, INVALID_HANDLE_VALUE);
  std::atomic<bool> closed{false};
  std::thread other([&] {
    Sleep(300);
    closed = true;
    CloseHandle(opener);
  });
  EXPECT_EQ(Take(), FolderLockResult::Held);
  EXPECT_TRUE(closed) << "taken while the other handle was open";
  other.join();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OtherOpener,
    testing::Values(OpenerCase{"SharingNothing", GENERIC_READ, 0},
                    OpenerCase{"WritingAndSharingOnlyReading", GENERIC_WRITE, FILE_SHARE_READ}),
    [](const testing::TestParamInfo<OpenerCase>& param) { return param.param.name; });

#ifndef _WIN32
// The pauses between the tries, on a clock that only the pauses move: from
// 10 ms, doubling up to 250 ms, and the last one ends at the bound exactly.
TEST_F(FolderLock, PausesDoubleUpTo250MillisecondsAndEndAtTheBound) {
  HANDLE holder = OpenShared(lock);
  ASSERT_TRUE(LockFile(holder, 0, 0, 1, 0));
  std::vector<DWORD> sleeps;
  posix_layer::UseTestClock(&sleeps);
  FolderLockResult result = Take(1200);
  posix_layer::UseTestClock(nullptr);
  CloseHandle(holder);
  EXPECT_EQ(result, FolderLockResult::GaveUp);
  EXPECT_EQ(sleeps, (std::vector<DWORD>{10, 20, 40, 80, 160, 250, 250, 250, 140}));
}
#endif

// Read-only leftover: the lock opens it for reading and still locks.
TEST_F(FolderLock, AReadOnlyLeftoverStillLocks) {
  folder.Write("_EF95.LCK", "");
#ifdef _WIN32
  ASSERT_TRUE(SetFileAttributesA(lock.c_str(), FILE_ATTRIBUTE_READONLY));
#else
  ASSERT_EQ(chmod(lock.c_str(), 0444), 0);
#endif
  HANDLE writer = OpenShared(lock);
  if (writer != INVALID_HANDLE_VALUE) {
    CloseHandle(writer);
    GTEST_SKIP() << "root opens a read-only file for writing all the same (natively and under "
                    "Wine): ConcurrentPasses.AReadOnlyLeftoverLockFileStillLocks runs as nobody";
  }
  ASSERT_EQ(Take(), FolderLockResult::Held);
  HANDLE other = OpenShared(lock, true);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(LockFile(other, 0, 0, 1, 0));
  ReleaseFolderLock();
  EXPECT_TRUE(LockFile(other, 0, 0, 1, 0));
  CloseHandle(other);
#ifdef _WIN32
  SetFileAttributesA(lock.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

struct UnopenableCase {
  const char* name;
  const char* lockName;  // inside the scratch folder
  bool makeFolder;       // a folder of the lock's name is made first
};

void PrintTo(const UnopenableCase& c, std::ostream* out) { *out << c.name; }

class UnopenableLock : public FolderLock, public testing::WithParamInterface<UnopenableCase> {};

// Nothing to wait for: the lock is not taken and the caller goes on without it.
TEST_P(UnopenableLock, IsGivenUpAtOnceAndNothingIsHeld) {
  std::string path = folder.File(GetParam().lockName);
  if (GetParam().makeFolder) std::filesystem::create_directory(path);
  EXPECT_EQ(TakeFolderLock(path.c_str(), kLongBound, RecordWaiting), FolderLockResult::NotHeld);
  EXPECT_EQ(waitingShown, 0);
  EXPECT_EQ(Exists(path), GetParam().makeFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnopenableLock,
    testing::Values(UnopenableCase{"InAMissingFolder", "missing/_EF95.LCK", false},
                    UnopenableCase{"AFolderOfItsName", "_EF95.LCK", true}),
    [](const testing::TestParamInfo<UnopenableCase>& param) { return param.param.name; });

}  // namespace
