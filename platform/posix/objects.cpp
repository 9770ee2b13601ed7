// Handles, last-error and errno mapping of the POSIX layer.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <unistd.h>

#include "posix_object.h"

namespace posix_layer {
namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

// Handles made and not yet closed; the standard streams are not among them.
std::atomic<DWORD> openHandles{0};

Object* NewObject(ObjectKind kind) {
  ++openHandles;
  return new Object{kind, -1, false, 0, false, 0};
}

}  // namespace

Object* FromHandle(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  return static_cast<Object*>(handle);
}

HANDLE NewFileHandle(int fd) {
  Object* object = NewObject(ObjectKind::File);
  object->fd = fd;
  object->ownsFd = true;
  return object;
}

HANDLE NewProcessHandle(pid_t pid) {
  Object* object = NewObject(ObjectKind::Process);
  object->pid = pid;
  return object;
}

HANDLE NewThreadHandle() { return NewObject(ObjectKind::Thread); }

DWORD WindowsErrorFromErrno(int errnoValue) {
  switch (errnoValue) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
#ifdef ENOMEDIUM
    case ENOMEDIUM: return ERROR_NOT_READY;
#endif
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC: return ERROR_DISK_FULL;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return ERROR_GEN_FAILURE;  // EIO and the rest
  }
}

void SetLastErrorFromErrno() { lastError = WindowsErrorFromErrno(errno); }

}  // namespace posix_layer

DWORD GetLastError() { return posix_layer::lastError; }

void SetLastError(DWORD dwErrCode) { posix_layer::lastError = dwErrCode; }

BOOL CloseHandle(HANDLE hObject) {
  posix_layer::Object* object = posix_layer::FromHandle(hObject);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The standard streams are process-wide objects, never freed.
  if (object->kind == posix_layer::ObjectKind::File && !object->ownsFd) return TRUE;
  int result = 0;
  if (object->ownsFd) result = close(object->fd);
  delete object;
  --posix_layer::openHandles;
  if (result != 0) {
    posix_layer::SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

// Windows' pseudo handle of the current process is the value -1.
HANDLE GetCurrentProcess() { return INVALID_HANDLE_VALUE; }

BOOL GetProcessHandleCount(HANDLE hProcess, LPDWORD pdwHandleCount) {
  if (hProcess != GetCurrentProcess()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *pdwHandleCount = posix_layer::openHandles;
  return TRUE;
}
