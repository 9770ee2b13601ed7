// Files and the standard streams of the POSIX layer.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos_attributes.h"
#include "error_mode.h"
#include "file_faults.h"
#include "nth_call_fault.h"
#include "posix_object.h"
#include "read_fault.h"
#include "windows_names.h"

namespace {

posix_layer::Object standardStreams[3] = {
    {posix_layer::ObjectKind::File, 0, false, 0, false, 0},
    {posix_layer::ObjectKind::File, 1, false, 0, false, 0},
    {posix_layer::ObjectKind::File, 2, false, 0, false, 0},
};

// The Windows error of a failed read() or write() on a handle we hold: EBADF
// then means the handle was not opened for that access, ERROR_ACCESS_DENIED.
void SetLastErrorFromTransfer() {
  if (errno == EBADF) {
    SetLastError(ERROR_ACCESS_DENIED);
  } else {
    posix_layer::SetLastErrorFromErrno();
  }
}

int FileDescriptor(HANDLE handle) {
  posix_layer::Object* object = posix_layer::FromHandle(handle);
  if (object == nullptr || object->kind != posix_layer::ObjectKind::File) return -1;
  return object->fd;
}

// One read() or write() on the handle's descriptor, retried when a signal cuts
// it short; `done` gets the bytes moved.
template <typename Call>
BOOL Transfer(HANDLE handle, LPDWORD done, Call call) {
  *done = 0;
  int fd = FileDescriptor(handle);
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ssize_t moved = 0;
  do {
    moved = call(fd);
  } while (moved < 0 && errno == EINTR);
  if (moved < 0) {
    SetLastErrorFromTransfer();
    return FALSE;
  }
  *done = static_cast<DWORD>(moved);
  return TRUE;
}

// The Windows error of a name that open() did not find: a missing folder on
// the way gives ERROR_PATH_NOT_FOUND, a missing last part ERROR_FILE_NOT_FOUND.
DWORD NotFoundError(const std::string& path) {
  std::size_t slash = path.find_last_of('/', path.find_last_not_of('/'));
  if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
  struct stat info {};
  std::string folder = path.substr(0, slash);
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                    : ERROR_PATH_NOT_FOUND;
}

// The folder that stands for `drive` (a letter), as Wine's drive folders do:
// "Z:" is "/"; any other is "x:" in HANDOVER_DRIVES, and none without it.
std::string DriveFolder(char drive) {
  char letter = static_cast<char>(drive | 0x20);
  if (letter == 'z') return "";
  const char* drives = std::getenv("HANDOVER_DRIVES");
  if (drives == nullptr || *drives == '\0') return std::string(1, '\0');
  return std::string(drives) + "/" + letter + ":";
}

// The POSIX name of a Windows file name: a drive or a network share mapped
// as GetFileAttributesA says, the rest resolved as Win32 does, letters of the
// ANSI page. A name no folder stands for holds a NUL byte, which no POSIX
// call finds.
std::string PosixPath(LPCSTR name) {
  std::string_view path(name);
  std::string root;
  char first = static_cast<char>(path.empty() ? 0 : path[0] | 0x20);
  if (path.size() >= 2 && path[1] == ':' && first >= 'a' && first <= 'z') {
    root = DriveFolder(path[0]);
    path.remove_prefix(2);
  } else if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    const char* uncRoot = std::getenv("HANDOVER_TEST_UNC_ROOT");
    root = uncRoot != nullptr ? std::string(uncRoot) : std::string(1, '\0');
    path.remove_prefix(1);
  }
  return root + posix_layer::ResolvedSegments(path, GetACP());
}

// The Windows error of a failed open() of `path`.
void SetLastErrorFromOpen(const std::string& path) {
  if (errno == ENOENT) {
    SetLastError(NotFoundError(path));
  } else {
    posix_layer::SetLastErrorFromErrno();
  }
}

// True when `fd` is still the file that `path` names. A file deleted or
// replaced between the open and the share lock must be opened again, as on
// Windows no handle can be had on a file once it is deleted.
bool StillAtPath(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Share mode 0 holds the file exclusively; any other share mode shares it with
// every other non-exclusive open. False when that conflicts with an open handle.
bool TakeShareLock(int fd, DWORD shareMode) {
  int lock = shareMode == 0 ? LOCK_EX : LOCK_SH;
  int result = 0;
  do {
    result = flock(fd, lock | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  // A file system without locks cannot take part in sharing checks.
  return result == 0 || errno != EWOULDBLOCK;
}

// Windows' read-only attribute is a file without its owner's write permission,
// as Wine maps it: no one may open it for writing, root included.
bool IsReadOnlyFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

// The finer sharing of opens that share something: each such handle marks the
// accesses it has and those it denies others with a lock on a slot of its own
// in one region of bytes, far past any data, for each (a read lock where the
// descriptor reads, else a write lock, so slots never conflict).
enum ShareRegion { kHasRead, kHasWrite, kDeniesRead, kDeniesWrite };
constexpr off_t kShareRegions = off_t{1} << 60;
constexpr off_t kShareRegionSize = off_t{1} << 40;

// True when a handle other than the one of `fd` marks `region`.
bool OtherMarks(int fd, ShareRegion region) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kShareRegions + region * kShareRegionSize;
  probe.l_len = kShareRegionSize;
  return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

void Mark(int fd, ShareRegion region, bool reads) {
  static std::uint32_t marks = 0;
  struct flock slot {};
  slot.l_type = reads ? F_RDLCK : F_WRLCK;
  slot.l_whence = SEEK_SET;
  slot.l_start = kShareRegions + region * kShareRegionSize +
                 ((static_cast<off_t>(getpid()) << 16) | (marks++ & 0xFFFF));
  slot.l_len = 1;
  fcntl(fd, F_OFD_SETLK, &slot);
}

// As Windows: false when the open asks for an access another handle denies,
// or denies one another handle has; else marks its own. (Check and mark are
// two steps: opens that race may both pass, which the tests never do.)
bool TakeFinerShare(int fd, bool reads, bool writes, DWORD shareMode) {
  bool sharesRead = (shareMode & FILE_SHARE_READ) != 0;
  bool sharesWrite = (shareMode & FILE_SHARE_WRITE) != 0;
  if ((reads && OtherMarks(fd, kDeniesRead)) || (writes && OtherMarks(fd, kDeniesWrite)) ||
      (!sharesRead && OtherMarks(fd, kHasRead)) || (!sharesWrite && OtherMarks(fd, kHasWrite))) {
    return false;
  }
  if (reads) Mark(fd, kHasRead, reads);
  if (writes) Mark(fd, kHasWrite, reads);
  if (!sharesRead) Mark(fd, kDeniesRead, reads);
  if (!sharesWrite) Mark(fd, kDeniesWrite, reads);
  return true;
}

bool DeletesHeldFiles() {
  const char* setting = std::getenv("HANDOVER_TEST_DELETE_AS_WIN95");
  return setting != nullptr && std::strcmp(setting, "1") == 0;
}

// One byte-range lock request on the handle's open file description, so that
// a lock belongs to its handle as on Windows; false with the last error set.
bool SetRangeLock(HANDLE handle, short type, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow,
                  DWORD lengthHigh, struct flock* lock) {
  int fd = FileDescriptor(handle);
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  *lock = {};
  lock->l_type = type;
  lock->l_whence = SEEK_SET;
  lock->l_start = static_cast<off_t>((static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow);
  lock->l_len = static_cast<off_t>((static_cast<std::uint64_t>(lengthHigh) << 32) | lengthLow);
  int result = 0;
  do {
    result = fcntl(fd, F_OFD_SETLK, lock);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return true;
  if (errno == EAGAIN || errno == EACCES) {
    SetLastError(ERROR_LOCK_VIOLATION);
  } else {
    posix_layer::SetLastErrorFromErrno();
  }
  return false;
}

// True when a handle other than `handle` holds a lock that meets `range`.
bool OtherHolds(HANDLE handle, struct flock range) {
  range.l_type = F_WRLCK;
  return fcntl(FileDescriptor(handle), F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

// A test setting "BEFORE:NUMBER" from the environment variable `variable`:
// false when it is unset or has no number after its last colon.
bool ReadSetting(const char* variable, std::string& before, unsigned long& number) {
  const char* setting = std::getenv(variable);
  const char* colon = setting == nullptr ? nullptr : std::strrchr(setting, ':');
  if (colon == nullptr) return false;
  char* end = nullptr;
  number = std::strtoul(colon + 1, &end, 10);
  before.assign(setting, colon);
  return end != colon + 1;
}

// A hook that makes the Nth call of a function fail with a chosen error.
struct CallFault {
  posix_layer::NthCallFault call;
  DWORD error = 0;
};

void FailCallAt(CallFault& fault, unsigned long nth, DWORD error) {
  fault.call.FailAt(nth);
  fault.error = error;
}

// The hook set by the environment variable `variable`, "N:CODE".
CallFault CallFaultFrom(const char* variable) {
  CallFault fault;
  std::string nth;
  unsigned long code = 0;
  if (!ReadSetting(variable, nth, code)) return fault;
  char* end = nullptr;
  unsigned long at = std::strtoul(nth.c_str(), &end, 10);
  if (end != nth.c_str() && *end == '\0') FailCallAt(fault, at, static_cast<DWORD>(code));
  return fault;
}

// Counts one call; true, with the last error set, when it is to fail.
bool CallFails(CallFault& fault) {
  if (!fault.call.CountCall()) return false;
  SetLastError(fault.error);
  return true;
}

// The test hooks of read_fault.h, read from the environment on first use.
struct ReadFault {
  CallFault failing = CallFaultFrom("HANDOVER_TEST_FAIL_READFILE");
  std::vector<DWORD> sizes;  // LimitReadFileSizes: the largest reads, in turn
  std::size_t nextSize = 0;
};

ReadFault& TheReadFault() {
  static ReadFault fault;
  return fault;
}

// The test hooks of file_faults.h, read from the environment on first use.
CallFault& TheFlushFault() {
  static CallFault fault = CallFaultFrom("HANDOVER_TEST_FAIL_FLUSH");
  return fault;
}

struct NamedFault {
  std::string name;
  unsigned long amount = 0;  // opens still to refuse, or milliseconds pending
  bool started = false;      // pending: the first call has come
  DWORD since = 0;           // pending: the tick count of that call
};

// A hook "NAME:AMOUNT" from the environment variable `variable`.
NamedFault NamedFaultFrom(const char* variable) {
  NamedFault fault;
  ReadSetting(variable, fault.name, fault.amount);
  return fault;
}

NamedFault& TheSharingFault() {
  static NamedFault fault = NamedFaultFrom("HANDOVER_TEST_REFUSE_SHARING");
  return fault;
}

NamedFault& ThePendingFault() {
  static NamedFault fault = NamedFaultFrom("HANDOVER_TEST_DELETE_PENDING");
  return fault;
}

// True when the sharing hook refuses this open of `name`.
bool RefusedForSharing(LPCSTR name) {
  NamedFault& fault = TheSharingFault();
  if (fault.amount == 0 || fault.name != name) return false;
  --fault.amount;
  return true;
}

// True when the pending hook holds the missing file `name` as delete pending.
bool DeletePending(LPCSTR name) {
  NamedFault& fault = ThePendingFault();
  if (fault.name.empty() || fault.name != name) return false;
  if (!fault.started) {
    fault.started = true;
    fault.since = GetTickCount();
  }
  return GetTickCount() - fault.since < fault.amount;
}

}  // namespace

namespace posix_layer {

void FailReadFileAt(unsigned long nth, DWORD error) {
  FailCallAt(TheReadFault().failing, nth, error);
}

void LimitReadFileSizes(std::vector<DWORD> sizes) {
  ReadFault& fault = TheReadFault();
  fault.sizes = std::move(sizes);
  fault.nextSize = 0;
}

void RefuseSharing(const std::string& name, unsigned long times) {
  TheSharingFault() = NamedFault{name, times, false, 0};
}

void LeaveDeletePending(const std::string& name, DWORD milliseconds) {
  ThePendingFault() = NamedFault{name, milliseconds, false, 0};
}

void FailFlushAt(unsigned long nth, DWORD error) { FailCallAt(TheFlushFault(), nth, error); }

bool TakeShare(int fd, bool reads, bool writes, DWORD shareMode) {
  return TakeShareLock(fd, shareMode) &&
         (shareMode == 0 || TakeFinerShare(fd, reads, writes, shareMode));
}

}  // namespace posix_layer

HANDLE GetStdHandle(DWORD nStdHandle) {
  switch (nStdHandle) {
    case STD_INPUT_HANDLE: return &standardStreams[0];
    case STD_OUTPUT_HANDLE: return &standardStreams[1];
    case STD_ERROR_HANDLE: return &standardStreams[2];
    default: SetLastError(ERROR_INVALID_HANDLE); return INVALID_HANDLE_VALUE;
  }
}

// True when CREATE_ALWAYS must refuse `path`: CreateFile's documentation says
// it fails with ERROR_ACCESS_DENIED on an existing hidden or system file unless
// the call asks for the same attributes (FILE_ATTRIBUTE_NORMAL does not).
bool KeepsHiddenOrSystem(const std::string& path, DWORD requested) {
  return (dos_attributes::HiddenAndSystem(path.c_str()) & ~requested) != 0;
}

// A backslash separates folders, as "/" does. A directory cannot be opened as
// a file, nor a read-only file for writing, nor a hidden or system file
// replaced without its attributes: ERROR_ACCESS_DENIED, as on Windows.
// Sharing: see posix_layer::TakeShare.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE) {
  if (std::strcmp(lpFileName, "CONOUT$") == 0) return posix_layer::OpenConsoleOutput(dwShareMode);
  if (RefusedForSharing(lpFileName)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  std::string path = PosixPath(lpFileName);
  int flags = O_CLOEXEC;
  bool reads = (dwDesiredAccess & GENERIC_READ) != 0;
  bool writes = (dwDesiredAccess & GENERIC_WRITE) != 0;
  // Windows' sharing ignores a handle with no access, which reads nothing.
  bool metadataOnly = dwDesiredAccess == 0 && dwCreationDisposition == OPEN_EXISTING;
  flags |= metadataOnly ? O_PATH : reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  switch (dwCreationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  if ((writes && IsReadOnlyFile(path)) ||
      (dwCreationDisposition == CREATE_ALWAYS && KeepsHiddenOrSystem(path, dwFlagsAndAttributes))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  int fd = -1;
  do {
    if (fd >= 0) close(fd);
    fd = open(path.c_str(), flags, 0666);
    if (fd < 0) {
      SetLastErrorFromOpen(path);
      return INVALID_HANDLE_VALUE;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
      close(fd);
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    if (!metadataOnly && !posix_layer::TakeShare(fd, reads, writes, dwShareMode)) {
      close(fd);
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
  } while (!StillAtPath(fd, path));
  // Truncate only once the open has passed the sharing check, as Windows does.
  bool truncates = dwCreationDisposition == CREATE_ALWAYS ||
                   dwCreationDisposition == TRUNCATE_EXISTING;
  if (truncates && ftruncate(fd, 0) != 0) {
    posix_layer::SetLastErrorFromErrno();
    close(fd);
    return INVALID_HANDLE_VALUE;
  }
  return posix_layer::NewFileHandle(fd);
}

// Hidden and system come from user.DOSATTRIB, as Wine keeps them.
DWORD GetFileAttributesA(LPCSTR lpFileName) {
  posix_layer::NoteLookup();
  if (posix_layer::RefusedByWindows(lpFileName, GetACP())) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string path = PosixPath(lpFileName);
  struct stat own {};
  bool link = lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (link) return FILE_ATTRIBUTE_REPARSE_POINT;
    if (errno == ENOENT && DeletePending(lpFileName)) {
      SetLastError(ERROR_ACCESS_DENIED);
    } else {
      SetLastErrorFromOpen(path);
    }
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = dos_attributes::HiddenAndSystem(path.c_str());
  if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (IsReadOnlyFile(path)) attributes |= FILE_ATTRIBUTE_READONLY;
  if (link) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) {
    posix_layer::SetLastErrorFromErrno();
    return 0;
  }
  std::string path(cwd);
  std::free(cwd);
  const char* uncRoot = std::getenv("HANDOVER_TEST_UNC_ROOT");
  std::string root = uncRoot != nullptr ? uncRoot : "";
  std::string shown = "Z:" + path;
  if (!root.empty() && path.compare(0, root.size(), root) == 0 && path.size() > root.size() &&
      path[root.size()] == '/') {
    shown = "/" + path.substr(root.size());
  }
  for (char& c : shown) {
    if (c == '/') c = '\\';
  }
  if (nBufferLength < shown.size() + 1) return static_cast<DWORD>(shown.size() + 1);
  std::memcpy(lpBuffer, shown.c_str(), shown.size() + 1);
  return static_cast<DWORD>(shown.size());
}

// As on the NT family, where every open of ours shares without
// FILE_SHARE_DELETE, a file that an open handle holds is not deleted
// (ERROR_SHARING_VIOLATION), nor is a directory (ERROR_ACCESS_DENIED). Test
// hook: HANDOVER_TEST_DELETE_AS_WIN95=1 deletes a held file, as Windows 95 does.
BOOL DeleteFileA(LPCSTR lpFileName) {
  std::string path = PosixPath(lpFileName);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // A file we may not read can't be checked for holders; it is deleted as it is.
  if (fd < 0 && errno != EACCES) {
    SetLastErrorFromOpen(path);
    return FALSE;
  }
  struct stat info {};
  DWORD refusal = ERROR_SUCCESS;
  if (fd >= 0 && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    refusal = ERROR_ACCESS_DENIED;
  } else if (fd >= 0 && !DeletesHeldFiles() && !TakeShareLock(fd, 0)) {
    refusal = ERROR_SHARING_VIOLATION;
  } else if (unlink(path.c_str()) != 0) {
    refusal = posix_layer::WindowsErrorFromErrno(errno);
  }
  // Held until the name is gone: an open that comes in between is refused.
  if (fd >= 0) close(fd);
  if (refusal == ERROR_SUCCESS) return TRUE;
  SetLastError(refusal);
  return FALSE;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED) {
  *lpNumberOfBytesRead = 0;
  ReadFault& fault = TheReadFault();
  if (CallFails(fault.failing)) return FALSE;
  if (!fault.sizes.empty()) {
    DWORD limit = fault.sizes[fault.nextSize++ % fault.sizes.size()];
    if (limit < nNumberOfBytesToRead) nNumberOfBytesToRead = limit;
  }
  return Transfer(hFile, lpNumberOfBytesRead,
                  [&](int fd) { return read(fd, lpBuffer, nNumberOfBytesToRead); });
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED) {
  return Transfer(hFile, lpNumberOfBytesWritten,
                  [&](int fd) { return write(fd, lpBuffer, nNumberOfBytesToWrite); });
}

// The file's data and size reach the disk before the call returns. A handle
// without write access is refused with ERROR_ACCESS_DENIED, as on Windows
// ("The file handle must have the GENERIC_WRITE access right") and Wine,
// though fsync would flush it.
BOOL FlushFileBuffers(HANDLE hFile) {
  int fd = FileDescriptor(hFile);
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (CallFails(TheFlushFault())) return FALSE;
  if ((fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  int result = 0;
  do {
    result = fsync(fd);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return TRUE;
  SetLastErrorFromTransfer();
  return FALSE;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                     DWORD dwMoveMethod) {
  int fd = FileDescriptor(hFile);
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  off_t distance = lDistanceToMove;
  if (lpDistanceToMoveHigh != nullptr) {
    distance = static_cast<off_t>((static_cast<std::int64_t>(*lpDistanceToMoveHigh) << 32) |
                                  static_cast<std::uint32_t>(lDistanceToMove));
  }
  int whence = dwMoveMethod == FILE_END ? SEEK_END : dwMoveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_SET;
  off_t at = lseek(fd, distance, whence);
  if (at < 0) {
    posix_layer::SetLastErrorFromErrno();
    return INVALID_SET_FILE_POINTER;
  }
  if (lpDistanceToMoveHigh != nullptr) *lpDistanceToMoveHigh = static_cast<LONG>(at >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(at);
}

namespace {

// A FILETIME: 100-nanosecond steps since 1601, from a time since 1970.
FILETIME FileTime(const timespec& time) {
  constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600u;
  std::uint64_t steps = (static_cast<std::uint64_t>(time.tv_sec) + kSecondsFrom1601To1970) *
                            10000000u +
                        static_cast<std::uint64_t>(time.tv_nsec) / 100u;
  return {static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
}

}  // namespace

BOOL GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
  int fd = FileDescriptor(hFile);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  auto size = static_cast<std::uint64_t>(info.st_size);
  auto index = static_cast<std::uint64_t>(info.st_ino);
  *lpFileInformation = {attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL,
                        FileTime(info.st_ctim),
                        FileTime(info.st_atim),
                        FileTime(info.st_mtim),
                        static_cast<DWORD>(info.st_dev),
                        static_cast<DWORD>(size >> 32),
                        static_cast<DWORD>(size),
                        static_cast<DWORD>(info.st_nlink),
                        static_cast<DWORD>(index >> 32),
                        static_cast<DWORD>(index)};
  return TRUE;
}

DWORD GetFileType(HANDLE hFile) {
  int fd = FileDescriptor(hFile);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FILE_TYPE_UNKNOWN;
  }
  SetLastError(ERROR_SUCCESS);
  if (S_ISCHR(info.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_DISK;
}

// Windows' lock is exclusive whatever the handle's access. A handle opened for
// writing takes a write lock; one opened only for reading can take only a
// read lock, which is shared, so it holds only when no other handle has one.
BOOL LockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh,
              DWORD nNumberOfBytesToLockLow, DWORD nNumberOfBytesToLockHigh) {
  int fd = FileDescriptor(hFile);
  bool readOnly = fd >= 0 && (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY;
  struct flock lock {};
  if (!SetRangeLock(hFile, readOnly ? F_RDLCK : F_WRLCK, dwFileOffsetLow, dwFileOffsetHigh,
                    nNumberOfBytesToLockLow, nNumberOfBytesToLockHigh, &lock)) {
    return FALSE;
  }
  if (readOnly && OtherHolds(hFile, lock)) {
    UnlockFile(hFile, dwFileOffsetLow, dwFileOffsetHigh, nNumberOfBytesToLockLow,
               nNumberOfBytesToLockHigh);
    SetLastError(ERROR_LOCK_VIOLATION);
    return FALSE;
  }
  return TRUE;
}

BOOL UnlockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh,
                DWORD nNumberOfBytesToUnlockLow, DWORD nNumberOfBytesToUnlockHigh) {
  struct flock lock {};
  return SetRangeLock(hFile, F_UNLCK, dwFileOffsetLow, dwFileOffsetHigh, nNumberOfBytesToUnlockLow,
                      nNumberOfBytesToUnlockHigh, &lock)
             ? TRUE
             : FALSE;
}
