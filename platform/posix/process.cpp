// Processes, waiting and the environment block of the POSIX layer.
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "error_mode.h"
#include "folder_lock.h"
#include "posix_object.h"
#include "test_clock.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX puts it in no header

namespace posix_layer {
namespace {

Object* ProcessFromHandle(HANDLE handle) {
  Object* object = FromHandle(handle);
  if (object == nullptr || object->kind != ObjectKind::Process) return nullptr;
  return object;
}

// Collects the child's status; `block` waits for it to end.
bool Reap(Object* process, bool block) {
  if (process->reaped) return true;
  for (;;) {
    int status = 0;
    pid_t got = waitpid(process->pid, &status, block ? 0 : WNOHANG);
    if (got == process->pid) {
      process->reaped = true;
      process->waitStatus = status;
      return true;
    }
    if (got == 0) return false;
    if (errno != EINTR) {
      SetLastErrorFromErrno();
      return false;
    }
  }
}

}  // namespace
}  // namespace posix_layer

// The child sees argv[0] = the command line's first word and argv[1] = the
// rest after the one blank that ends it, byte for byte.
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
                    LPSTARTUPINFOA, LPPROCESS_INFORMATION lpProcessInformation) {
  if (lpApplicationName == nullptr || lpApplicationName[0] == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::string line = lpCommandLine != nullptr ? lpCommandLine : lpApplicationName;
  std::string first = line;
  std::string rest;
  bool hasRest = false;
  std::size_t blank = line.find(' ');
  if (blank != std::string::npos) {
    first = line.substr(0, blank);
    rest = line.substr(blank + 1);
    hasRest = true;
  }
  char* argv[3] = {first.data(), hasRest ? rest.data() : nullptr, nullptr};
  posix_layer::NoteStart();
  pid_t pid = 0;
  int error = posix_spawn(&pid, lpApplicationName, nullptr, nullptr, argv, environ);
  if (error != 0) {
    errno = error;
    posix_layer::SetLastErrorFromErrno();
    return FALSE;
  }
  lpProcessInformation->hProcess = posix_layer::NewProcessHandle(pid);
  lpProcessInformation->hThread = posix_layer::NewThreadHandle();
  lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
  lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  posix_layer::Object* process = posix_layer::ProcessFromHandle(hHandle);
  if (process == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  if (posix_layer::Reap(process, dwMilliseconds == INFINITE)) return WAIT_OBJECT_0;
  return process->reaped || dwMilliseconds == INFINITE ? WAIT_FAILED : WAIT_TIMEOUT;
}

// A child ended by a signal reports 128 plus the signal's number, as shells do.
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  posix_layer::Object* process = posix_layer::ProcessFromHandle(hProcess);
  if (process == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!posix_layer::Reap(process, false)) {
    *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  int status = process->waitStatus;
  if (WIFEXITED(status)) {
    *lpExitCode = static_cast<DWORD>(WEXITSTATUS(status));
  } else {
    *lpExitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
  }
  return TRUE;
}

// The block holds NAME=VALUE entries, each ended by a NUL, then one more NUL.
LPCH GetEnvironmentStringsA() {
  std::size_t size = 1;
  for (char** entry = environ; *entry != nullptr; ++entry) size += std::strlen(*entry) + 1;
  char* block = static_cast<char*>(std::malloc(size));
  if (block == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  char* out = block;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::size_t length = std::strlen(*entry) + 1;
    std::memcpy(out, *entry, length);
    out += length;
  }
  *out = '\0';
  return block;
}

BOOL FreeEnvironmentStringsA(LPCH penv) {
  std::free(penv);
  return TRUE;
}

BOOL SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) {
  int result = lpValue != nullptr ? setenv(lpName, lpValue, 1) : unsetenv(lpName);
  if (result == 0) return TRUE;
  posix_layer::SetLastErrorFromErrno();
  return FALSE;
}

// The platform keeps 8 bits of an exit code: larger codes end as 255.
void ExitProcess(UINT uExitCode) {
  std::exit(uExitCode > 255u ? 255 : static_cast<int>(uExitCode));
}

namespace {

std::vector<DWORD>* testSleeps = nullptr;
DWORD testTicks = 0;

}  // namespace

void posix_layer::UseTestClock(std::vector<DWORD>* sleeps) {
  testSleeps = sleeps;
  testTicks = 0;
}

// At least the given time passes; 0 only lets other threads and processes run.
void Sleep(DWORD dwMilliseconds) {
  if (testSleeps != nullptr) {
    testSleeps->push_back(dwMilliseconds);
    testTicks += dwMilliseconds;
    return;
  }
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  timespec left{static_cast<time_t>(dwMilliseconds / 1000u),
                static_cast<long>(dwMilliseconds % 1000u) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

DWORD PassLockBound(DWORD bound) {
  const char* setting = std::getenv("HANDOVER_TEST_LOCK_BOUND");
  return setting == nullptr ? bound : static_cast<DWORD>(std::strtoul(setting, nullptr, 10));
}

// Milliseconds of a clock that never goes back, wrapping at 2^32 as Windows' does.
DWORD GetTickCount() {
  if (testSleeps != nullptr) return testTicks;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                            static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}
