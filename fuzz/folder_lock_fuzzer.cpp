// The folder lock on a lock file in any state, against the lock's rules on a
// clock that only Sleep moves: a file it can open and lock is held (made empty
// where missing, opened for reading where it is read-only, its bytes kept); a
// folder is not held; while another handle holds the file the pauses grow from
// 10 ms, doubling, to 250 ms, the last cut to the bound, "waiting" is called
// once when 1 s has passed, and at the bound the lock is given up.
//
// Input: byte 0's low 2 bits pick the file (missing, a file, a read-only
// file, a folder), bit 2 has another handle hold it, bit 3 has that holder
// let go when "waiting" is called; bytes 1 and 2 are the bound in
// milliseconds (little-endian); the rest is the file's bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "folder_lock.h"
#include "scratch_folder.h"
#include "test_clock.h"
#include "win32.h"

namespace {

enum class LockFileKind { Missing, Writable, ReadOnly, Folder };

std::string lockPath;
HANDLE holder = INVALID_HANDLE_VALUE;  // the other handle, while it holds the lock
bool letGoWhenWaiting = false;
std::vector<DWORD> sleeps;
std::vector<DWORD> waitingAt;  // the clock each time "waiting" was called

void LetGo() {
  if (holder == INVALID_HANDLE_VALUE) return;
  if (!UnlockFile(holder, 0, 0, 1, 0)) std::abort();
  CloseHandle(holder);
  holder = INVALID_HANDLE_VALUE;
}

void Waiting() {
  waitingAt.push_back(GetTickCount());
  if (letGoWhenWaiting) LetGo();
}

// A handle shared as the lock's are, for reading only where the file is read-only.
HANDLE OpenShared(bool readOnly) {
  return CreateFileA(lockPath.c_str(), readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// True when a handle of this fuzzer's own can lock the file's first byte now.
bool OthersCanLock(bool readOnly) {
  HANDLE other = OpenShared(readOnly);
  if (other == INVALID_HANDLE_VALUE) std::abort();
  bool locked = LockFile(other, 0, 0, 1, 0) != FALSE;
  if (locked) UnlockFile(other, 0, 0, 1, 0);
  CloseHandle(other);
  return locked;
}

std::string FileBytes() {
  std::ifstream in(lockPath, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Prepare(LockFileKind kind, const std::string& bytes) {
  std::error_code ignored;
  std::filesystem::remove_all(lockPath, ignored);
  if (kind == LockFileKind::Folder) {
    if (mkdir(lockPath.c_str(), 0755) != 0) std::abort();
  } else if (kind != LockFileKind::Missing) {
    std::ofstream out(lockPath, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out || (kind == LockFileKind::ReadOnly && chmod(lockPath.c_str(), 0444) != 0)) std::abort();
  }
}

// What the rules give while another handle holds the lock from the start:
// the pauses, when "waiting" is called, and whether the lock is had in the end.
struct Expected {
  std::vector<DWORD> sleeps;
  std::vector<DWORD> waitingAt;
  FolderLockResult result = FolderLockResult::Held;
};

Expected WhileHeld(DWORD bound, bool letGo) {
  Expected expected;
  DWORD clock = 0;
  DWORD pause = 10;
  for (bool held = true; held;) {
    if (clock >= bound) {
      expected.result = FolderLockResult::GaveUp;
      return expected;
    }
    if (expected.waitingAt.empty() && clock >= 1000) {
      expected.waitingAt.push_back(clock);
      held = !letGo;
    }
    DWORD slept = pause < bound - clock ? pause : bound - clock;
    expected.sleeps.push_back(slept);
    clock += slept;
    pause = pause * 2 < 250 ? pause * 2 : 250;
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lockPath = fuzz_support::MakeScratchFolder("folder-lock-fuzz") + "/_EF95.LCK";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  auto kind = static_cast<LockFileKind>(data[0] & 3u);
  bool held = (data[0] & 4u) != 0 && (kind == LockFileKind::Writable || kind == LockFileKind::ReadOnly);
  letGoWhenWaiting = (data[0] & 8u) != 0;
  DWORD bound = data[1] | DWORD{data[2]} << 8;
  std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
  bool readOnly = kind == LockFileKind::ReadOnly;

  Prepare(kind, bytes);
  if (held) {
    holder = OpenShared(readOnly);
    if (holder == INVALID_HANDLE_VALUE || !LockFile(holder, 0, 0, 1, 0)) std::abort();
  }
  Expected expected;
  if (kind == LockFileKind::Folder) expected.result = FolderLockResult::NotHeld;
  if (held) expected = WhileHeld(bound, letGoWhenWaiting);

  sleeps.clear();
  waitingAt.clear();
  posix_layer::UseTestClock(&sleeps);
  FolderLockResult result = TakeFolderLock(lockPath.c_str(), bound, Waiting);
  posix_layer::UseTestClock(nullptr);
  if (result != expected.result || sleeps != expected.sleeps || waitingAt != expected.waitingAt) {
    std::abort();
  }

  bool isFolder = std::filesystem::is_directory(lockPath);
  if (isFolder != (kind == LockFileKind::Folder)) std::abort();
  if (!isFolder) {
    // The file stays as it was, and is made empty where it was missing.
    if (FileBytes() != (kind == LockFileKind::Missing ? std::string() : bytes)) std::abort();
    bool holding = result == FolderLockResult::Held;
    if (!held || holder == INVALID_HANDLE_VALUE) {
      if (OthersCanLock(readOnly) == holding) std::abort();
    }
  }
  ReleaseFolderLock();
  LetGo();
  if (!isFolder && !OthersCanLock(readOnly)) std::abort();
  return 0;
}
