#include "file_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "dos_attributes.h"

#include "report.h"
#include "write_all.h"

namespace {

// Asks `question` on standard output and reads a line of answer from standard
// input: true when it starts with a letter of `yes`, false for one of `no` or
// when the input ends. Any other answer asks again.
bool AnswersYes(const std::string& question, std::string_view yes, std::string_view no) {
  for (;;) {
    WriteAll(STDOUT_FILENO, question);
    std::string answer;
    char c = 0;
    ssize_t got = 0;
    for (;;) {
      got = read(STDIN_FILENO, &c, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got != 1 || c == '\n') break;
      answer += c;
    }
    if (!answer.empty() && yes.find(answer[0]) != std::string_view::npos) return true;
    if (!answer.empty() && no.find(answer[0]) != std::string_view::npos) return false;
    if (got != 1) return false;
  }
}

// cmd.exe's copy asks before it replaces a file, unless run from a batch file
// (copy /?): Yes or All replaces it.
bool AnswersOverwrite(const std::string& target) {
  return AnswersYes("Overwrite " + target + "? (Yes/No/All): ", "yYaA", "nN");
}

// cmd.exe's del of a folder deletes the files in it, once the user answers
// Yes to "Z:\...\NAME\*, Are you sure (Y/N)? ". Read-only and hidden ones
// stay, as they would in the current folder.
int DeleteFolderFiles(const std::string& name) {
  if (!AnswersYes(WindowsPath(name) + "\\*, Are you sure (Y/N)? ", "yY", "nN")) return 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(name, error)) {
    std::string file = entry.path().string();
    if (!entry.is_regular_file() || IsReadOnly(file) || IsHidden(file)) continue;
    if (unlink(file.c_str()) != 0) return FailWithErrno("del: cannot delete " + file);
  }
  if (error) return Fail("del: cannot list " + name + ": " + error.message());
  return 0;
}

// Renames without replacing: renameat2 where the file system has it, else link and unlink.
bool RenameNoReplace(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL) return false;
  return link(from, to) == 0 && unlink(from) == 0;
}

bool CopyBytes(int in, int out) {
  char buffer[65536];
  for (;;) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(got)))) return false;
  }
}

// Appends the file `name` to `out`, and gives `out` its permissions when
// `first`; errno tells why it failed.
bool AppendFile(const std::string& name, int out, bool first) {
  int in = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info {};
  bool appended = fstat(in, &info) == 0 && CopyBytes(in, out) &&
                  (!first || fchmod(out, info.st_mode & 07777) == 0);
  int savedErrno = errno;
  close(in);
  errno = savedErrno;
  return appended;
}

// Fills and closes the new file `out` from `sources` in turn, with the first
// one's permissions; errno tells why it failed.
bool FillCopy(const std::vector<std::string>& sources, int out) {
  bool filled = true;
  for (std::size_t i = 0; filled && i < sources.size(); ++i) filled = AppendFile(sources[i], out, i == 0);
  if (filled) return close(out) == 0;
  int savedErrno = errno;
  close(out);
  errno = savedErrno;
  return false;
}

// The files that a copy of the folder `name` appends into its one target, in
// the order of their names, as "copy NAME\*.* TARGET" does (copy /?): neither
// subfolders nor hidden files, which *.* leaves out.
std::vector<std::string> FolderFiles(const std::string& name) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(name, error)) {
    std::string file = entry.path().string();
    if (entry.is_regular_file() && !IsHidden(file)) files.push_back(file);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::string WindowsPath(const std::string& name) {
  std::string path = "Z:" + std::filesystem::current_path().string() + "/" + name;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

bool IsReadOnly(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

bool IsHidden(const std::string& name) {
  return (dos_attributes::HiddenAndSystem(name.c_str()) & dos_attributes::kHidden) != 0;
}

bool IsHiddenOrSystem(const std::string& name) {
  return dos_attributes::HiddenAndSystem(name.c_str()) != 0;
}

int RunEcho(const std::string& text) {
  if (!WriteAll(STDOUT_FILENO, text + "\r\n")) return FailWithErrno("echo: cannot write");
  return 0;
}

int RunRename(const std::string& from, const std::string& to) {
  if (RenameNoReplace(from.c_str(), to.c_str())) return 0;
  if (errno == ENOENT) return Fail("ren: no such file: " + from);
  if (errno == EEXIST) return Fail("ren: " + to + " already exists");
  return FailWithErrno("ren: cannot rename " + from + " to " + to);
}

int RunDelete(const std::string& name) {
  struct stat info {};
  if (stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return DeleteFolderFiles(name);
  if (IsHidden(name)) return Fail("Could Not Find " + WindowsPath(name));
  if (IsReadOnly(name)) return Fail("Access is denied.");
  if (unlink(name.c_str()) == 0) return 0;
  if (errno == ENOENT) return Fail("del: no such file: " + name);
  return FailWithErrno("del: cannot delete " + name);
}

int RunCopy(const std::string& source, const std::string& target) {
  struct stat info {};
  if (stat(source.c_str(), &info) != 0) {
    if (errno == ENOENT) return Fail("copy: no such file: " + source);
    return FailWithErrno("copy: cannot open " + source);
  }
  if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) return Fail("copy: not a file: " + source);
  std::vector<std::string> sources = S_ISDIR(info.st_mode) ? FolderFiles(source)
                                                           : std::vector<std::string>{source};
  if (sources.empty()) return Fail("copy: The system cannot find the file specified.");
  struct stat existing {};
  bool replaces = stat(target.c_str(), &existing) == 0;
  if (replaces && existing.st_dev == info.st_dev && existing.st_ino == info.st_ino) {
    return Fail("copy: The file cannot be copied onto itself.");
  }
  if (replaces && !AnswersOverwrite(target)) return Fail("copy: " + target + " was not replaced");
  if (replaces && IsReadOnly(target)) return Fail("Access is denied.");
  char temp[] = ".cmd-copy-XXXXXX";
  int out = mkostemp(temp, O_CLOEXEC);
  if (out < 0) return FailWithErrno("copy: cannot create a file in the current folder");
  bool copied = FillCopy(sources, out) &&
                (replaces ? rename(temp, target.c_str()) == 0 : RenameNoReplace(temp, target.c_str()));
  if (copied) return 0;
  int savedErrno = errno;
  unlink(temp);
  errno = savedErrno;
  if (errno == EEXIST) return Fail("copy: " + target + " already exists");
  return FailWithErrno("copy: cannot copy " + source + " to " + target);
}
