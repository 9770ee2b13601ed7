// What stands behind a HANDLE in the POSIX layer, shared by its files.
#pragma once

#include <sys/types.h>

#include "win32_subset.h"

namespace posix_layer {

enum class ObjectKind { File, Process, Thread };

struct Object {
  ObjectKind kind;
  int fd;           // File: the descriptor; -1 otherwise
  bool ownsFd;      // File: CloseHandle closes fd (false for the standard streams)
  pid_t pid;        // Process: the child
  bool reaped;      // Process: waitpid has collected it
  int waitStatus;   // Process: the status waitpid gave
};

// The object behind a handle, or nullptr for 0 and INVALID_HANDLE_VALUE.
Object* FromHandle(HANDLE handle);

// A new handle owning the descriptor `fd`.
HANDLE NewFileHandle(int fd);

// A new handle on the child process `pid`, and a placeholder thread handle.
HANDLE NewProcessHandle(pid_t pid);
HANDLE NewThreadHandle();

// The Windows error code that the failure `errnoValue` gives on Windows.
DWORD WindowsErrorFromErrno(int errnoValue);

// Sets the last error from errno's current value.
void SetLastErrorFromErrno();

// Takes the sharing of an open of `fd` for `reads` and `writes` that shares
// `shareMode` with others, as CreateFileA does (see TakeShareLock and
// TakeFinerShare); false when it conflicts with an open handle's, which
// Windows refuses with ERROR_SHARING_VIOLATION. Held until fd's last close.
bool TakeShare(int fd, bool reads, bool writes, DWORD shareMode);

// Opens "CONOUT$": the controlling terminal as a console handle, or
// INVALID_HANDLE_VALUE with the last error set when there is none. The
// console holds its screen buffer for reading and writing, so an open that
// does not share both is refused, as on a console that enforces sharing.
HANDLE OpenConsoleOutput(DWORD shareMode);

}  // namespace posix_layer
