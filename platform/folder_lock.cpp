#include "folder_lock.h"

namespace {

constexpr DWORD kFirstPause = 10;
constexpr DWORD kLongestPause = 250;
constexpr DWORD kWaitingShownAfter = 1000;

HANDLE heldLock = INVALID_HANDLE_VALUE;

// Every open shares the file: the lock is the byte-range lock alone, so no
// open waits on another and no file is ever deleted (on the Windows 95 family
// a delete removes a file that others hold open). No security attributes: the
// handle is not inherited.
HANDLE OpenLockFile(const char* name) {
  HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) return file;
  return CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD Shorter(DWORD a, DWORD b) { return a < b ? a : b; }

}  // namespace

FolderLockResult TakeFolderLock(const char* name, DWORD boundMilliseconds, void (*waiting)()) {
  DWORD started = GetTickCount();
  DWORD pause = kFirstPause;
  bool shown = false;
  for (;;) {
    HANDLE file = OpenLockFile(name);
    DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) {
      if (LockFile(file, 0, 0, 1, 0)) {
        heldLock = file;
        return FolderLockResult::Held;
      }
      error = GetLastError();
      CloseHandle(file);
    }
    // Another holder (or, for a moment, a scanner's open without sharing) is
    // waited for; a folder that can't be written or a file system without
    // locks is not.
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_SHARING_VIOLATION) {
      return FolderLockResult::NotHeld;
    }
    DWORD waited = GetTickCount() - started;
    if (waited >= boundMilliseconds) return FolderLockResult::GaveUp;
    if (!shown && waited >= kWaitingShownAfter) {
      waiting();
      shown = true;
    }
    Sleep(Shorter(pause, boundMilliseconds - waited));
    pause = Shorter(pause * 2, kLongestPause);
  }
}

void ReleaseFolderLock() {
  if (heldLock == INVALID_HANDLE_VALUE) return;
  UnlockFile(heldLock, 0, 0, 1, 0);
  CloseHandle(heldLock);
  heldLock = INVALID_HANDLE_VALUE;
}
