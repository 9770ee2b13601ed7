#include "folder_lock.h"

#include "win32.h"

namespace {

// The pause between two tries, and how many tries a refused open gets.
constexpr DWORD kRetryMilliseconds = 10;
constexpr int kRefusedTries = 3;

HANDLE heldLock = INVALID_HANDLE_VALUE;
const char* heldName = nullptr;

}  // namespace

bool TakeFolderLock(const char* name) {
  for (int refused = 0;;) {
    // No security attributes: the handle is not inherited, so no child (nor
    // the setup tool that runs on after the pass) holds the lock.
    HANDLE lock = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock != INVALID_HANDLE_VALUE) {
      heldLock = lock;
      heldName = name;
      return true;
    }
    DWORD error = GetLastError();
    // On the NT family a file that its holder is deleting refuses opens for a
    // moment; a refusal that lasts is a folder that can't be written.
    bool retry = error == ERROR_SHARING_VIOLATION ||
                 (error == ERROR_ACCESS_DENIED && ++refused < kRefusedTries);
    if (!retry) return false;
    Sleep(kRetryMilliseconds);
  }
}

void ReleaseFolderLock() {
  if (heldLock == INVALID_HANDLE_VALUE) return;
  CloseHandle(heldLock);
  heldLock = INVALID_HANDLE_VALUE;
  // Refused when a waiting process has opened the file since: it is its lock now.
  DeleteFileA(heldName);
}
