#include "programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "argv_pointers.h"
#include "report.h"

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  // The regular-file test is needed because a folder with search permission also passes X_OK.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Spawns `path` with `args`; on failure reports it, leaves `pid` unset and returns false.
bool Spawn(const std::string& path, std::vector<std::string> args,
           const posix_spawn_file_actions_t* actions, const posix_spawnattr_t* attributes,
           pid_t& pid) {
  std::vector<char*> argv = ArgvPointers(args);
  int error = posix_spawn(&pid, path.c_str(), actions, attributes, argv.data(), environ);
  if (error == 0) return true;
  // posix_spawn returns its error number instead of setting errno, so it is stored there for the
  // report.
  errno = error;
  FailWithErrno("cannot start " + path);
  return false;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  const char* pathExt = std::getenv("PATHEXT");
  std::string extensions = pathExt != nullptr ? pathExt : ".COM;.EXE;.BAT;.CMD";
  std::vector<std::string> candidates = {name};
  for (std::size_t start = 0; start < extensions.size();) {
    std::size_t end = std::min(extensions.find(';', start), extensions.size());
    if (end > start) candidates.push_back(name + extensions.substr(start, end - start));
    start = end + 1;
  }
  // Each folder as the start of a name in it: the current one ("") comes
  // first unless NoDefaultCurrentDirectoryInExePath is there at all.
  std::vector<std::string> folders;
  if (std::getenv("NoDefaultCurrentDirectoryInExePath") == nullptr) folders.emplace_back();
  const char* path = std::getenv("PATH");
  for (const char* at = path; at != nullptr && *at != '\0';) {
    const char* end = std::strchr(at, ':');
    std::string folder = end != nullptr ? std::string(at, end) : std::string(at);
    at = end != nullptr ? end + 1 : nullptr;
    // An empty entry names no folder here, as on Windows.
    if (!folder.empty()) folders.push_back(folder += '/');
  }
  for (const std::string& folder : folders) {
    for (const std::string& candidate : candidates) {
      std::string file = folder;
      file += candidate;
      if (IsExecutableFile(file)) return file;
    }
  }
  return std::string();
}

int RunProgram(const std::string& path, const std::vector<std::string>& args) {
  pid_t pid = 0;
  if (!Spawn(path, args, nullptr, nullptr, pid)) return 1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return FailWithErrno("cannot wait for " + path);
  }
  // A child ended by a signal has no exit code, so signal 9 gives 128 + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int StartProgram(const std::string& path, const std::string& name) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Closes descriptors from 3 up, so the started program cannot hold an inherited pipe or file
  // open after this process ends.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  bool started = Spawn(path, {name}, &actions, &attributes, pid);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // Nothing waits for the child, so 0 means only that it was started, not that it succeeded.
  return started ? 0 : 1;
}
