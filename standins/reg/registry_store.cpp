#include "registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "registry_text.h"
#include "write_all.h"

namespace {

// The registry file as read under the lock.
struct FileContent {
  bool exists = false;
  std::string bytes;
  mode_t mode = 0;  // its permission bits, when it exists
};

// "<what> <file>: <the reason errno gives>".
std::string Failure(const std::string& what, const std::string& file) {
  return what + " " + file + ": " + std::strerror(errno);
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates `folder` and the folders above it that are missing.
bool MakeFolders(const std::string& folder, std::string& problem) {
  for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      problem = Failure("cannot create the folder", part);
      return false;
    }
    if (at == std::string::npos) return true;
  }
}

// Opens (creating) the lock file beside the registry and takes `operation`
// (LOCK_SH or LOCK_EX) on it; the lock goes with the descriptor. -1 on failure.
int TakeLock(const std::string& path, int operation) {
  int fd = open((path + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  while (flock(fd, operation) != 0) {
    if (errno == EINTR) continue;
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

bool ReadContent(const std::string& path, FileContent& content, std::string& problem) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return true;
  struct stat info {};
  bool fine = fd >= 0 && fstat(fd, &info) == 0;
  char buffer[65536];
  for (ssize_t got = 1; fine && got != 0;) {
    got = read(fd, buffer, sizeof buffer);
    if (got > 0) content.bytes.append(buffer, static_cast<std::size_t>(got));
    fine = got >= 0 || errno == EINTR;
  }
  if (!fine) problem = Failure("cannot read", path);
  if (fd >= 0) close(fd);
  content.exists = true;
  content.mode = info.st_mode & 07777;
  return fine;
}

bool ParseContent(const std::string& path, const std::string& bytes, Registry& registry,
                  std::string& problem) {
  RegistryParse parse = ParseRegistryText(bytes);
  if (!parse.ok) {
    problem = path + " line " + std::to_string(parse.line) + ": " + parse.problem +
              " (the file is left as it is)";
    return false;
  }
  registry = std::move(parse.registry);
  return true;
}

// Makes a rename in `folder` last; where the file system cannot, the rename
// still stands, so the outcome is not examined.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Writes `text` to a new file beside `path` with the old file's permissions,
// flushes it to disk and renames it over `path`.
bool ReplaceFile(const std::string& path, const std::string& text, const FileContent& old,
                 std::string& problem) {
  std::string fresh = path + ".new";
  int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    problem = Failure("cannot create", fresh);
    return false;
  }
  bool fine = (!old.exists || fchmod(fd, old.mode) == 0) && WriteAll(fd, text) && fsync(fd) == 0;
  if (!fine) problem = Failure("cannot write", fresh);
  if (close(fd) != 0 && fine) {
    problem = Failure("cannot write", fresh);
    fine = false;
  }
  if (fine && rename(fresh.c_str(), path.c_str()) != 0) {
    problem = Failure("cannot replace", path);
    fine = false;
  }
  if (!fine) {
    unlink(fresh.c_str());
    return false;
  }
  SyncFolder(FolderOf(path));
  return true;
}

// False where the user may not write the registry file, or make it in its
// folder: Windows refuses such a write before anything is changed.
bool MayWrite(const std::string& path) {
  if (access(path.c_str(), W_OK) == 0) return true;
  if (errno == ENOENT) return access(FolderOf(path).c_str(), W_OK) == 0 || errno != EACCES;
  return errno != EACCES && errno != EPERM;
}

}  // namespace

bool RegistryFilePath(std::string& path, std::string& problem) {
  const char* named = std::getenv("HANDOVER_REGISTRY");
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string folder;
  if (named != nullptr && *named != '\0') {
    path = named;
    return true;
  }
  if (data != nullptr && data[0] == '/') {
    folder = data;
  } else if (home != nullptr && *home != '\0') {
    folder = std::string(home) + "/.local/share";
  } else {
    problem = "no place for the registry file: set HANDOVER_REGISTRY or HOME";
    return false;
  }
  path = folder + "/handover/registry.reg";
  return true;
}

bool LoadRegistry(const std::string& path, Registry& registry, std::string& problem) {
  int lock = TakeLock(path, LOCK_SH);
  if (lock < 0 && errno == ENOENT) return true;  // no folder yet, so no registry either
  if (lock < 0) {
    problem = Failure("cannot lock", path + ".lock");
    return false;
  }
  FileContent content;
  bool fine = ReadContent(path, content, problem) &&
              ParseContent(path, content.bytes, registry, problem);
  close(lock);
  return fine;
}

bool ChangeRegistry(const std::string& path,
                    const std::function<bool(Registry&, std::string&)>& change,
                    std::string& problem) {
  if (!MakeFolders(FolderOf(path), problem)) return false;
  if (!MayWrite(path)) {
    problem = kAccessDenied;
    return false;
  }
  int lock = TakeLock(path, LOCK_EX);
  if (lock < 0) {
    problem = Failure("cannot lock", path + ".lock");
    return false;
  }
  FileContent content;
  Registry registry;
  bool fine = ReadContent(path, content, problem) &&
              ParseContent(path, content.bytes, registry, problem) && change(registry, problem) &&
              ReplaceFile(path, FormatRegistryText(registry), content, problem);
  close(lock);
  return fine;
}
