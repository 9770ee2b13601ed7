// A lock that processes take in the current folder, so that they run there one
// at a time: a byte-range lock (LockFile) on the first byte of a lock file.
#pragma once

#include "win32.h"

enum class FolderLockResult { Held, NotHeld, GaveUp };

// Takes the lock on the file `name` of the current folder, made empty if it
// is missing and opened for reading where writing is refused. While another
// process holds it, tries again after pauses growing from 10 ms to 250 ms,
// calls `waiting` once after 1 s and gives up after `boundMilliseconds`.
// NotHeld, and nothing held, when the file can't be opened or locked at all.
FolderLockResult TakeFolderLock(const char* name, DWORD boundMilliseconds, void (*waiting)());

// The bound of a pass's wait for the lock: `bound`, or where the Linux
// build's tests set HANDOVER_TEST_LOCK_BOUND, its milliseconds, so that a test
// of the give-up need not wait the whole bound. handover.exe has no such setting.
#ifdef _WIN32
constexpr DWORD PassLockBound(DWORD bound) { return bound; }
#else
DWORD PassLockBound(DWORD bound);
#endif

// Unlocks and closes the lock file when the lock is held; the file stays.
void ReleaseFolderLock();
