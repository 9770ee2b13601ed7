#include "redirection.h"

#include <fcntl.h>
#include <unistd.h>

#include "code_page.h"
#include "file_commands.h"
#include "posix_object.h"
#include "report.h"

namespace {

// The longest full name cmd.exe opens: MAX_PATH's 260 characters, the NUL
// among them (Naming Files, Paths, and Namespaces). So ">tsl_temp.txt" fails
// from a current folder of 247 or more; Wine's cmd.exe has no such bound.
constexpr std::size_t kLongestFullName = 259;

// The file a redirection names, opened for writing as cmd.exe opens it, with
// read and write sharing: refused while another program holds the file
// without write sharing. Truncated only once that is known, as Windows does.
int OpenOutputFile(const ParsedCommand& command) {
  const char* target = command.outputFile.c_str();
  // ">" replaces its file as CreateFile's CREATE_ALWAYS does, which refuses a
  // hidden or system file; ">>" opens it as it stands.
  if (IsReadOnly(target) || (command.output == Output::Truncate && IsHiddenOrSystem(target))) {
    Fail("Access is denied.");
    return -1;
  }
  if (LetterCount(WindowsPath(target), GetACP()) > kLongestFullName) {
    Fail("The filename or extension is too long.");
    return -1;
  }
  int flags = O_WRONLY | O_CLOEXEC | O_CREAT;
  if (command.output == Output::Append) flags |= O_APPEND;
  int fd = open(target, flags, 0666);
  if (fd < 0) {
    FailWithErrno(std::string("cannot open ") + target + " for output");
    return -1;
  }
  if (!posix_layer::TakeShare(fd, false, true, FILE_SHARE_READ | FILE_SHARE_WRITE)) {
    close(fd);
    Fail("The process cannot access the file because it is being used by another process.");
    return -1;
  }
  if (command.output == Output::Truncate && ftruncate(fd, 0) != 0) {
    FailWithErrno(std::string("cannot truncate ") + target);
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool RedirectOutput(const ParsedCommand& command) {
  if (command.output == Output::Inherit) return true;
  bool discards = command.output == Output::Discard;
  std::string target = discards ? "/dev/null" : command.outputFile;
  int fd = discards ? open(target.c_str(), O_WRONLY | O_CLOEXEC) : OpenOutputFile(command);
  if (fd < 0) {
    if (discards) FailWithErrno("cannot open " + target + " for output");
    return false;
  }
  if (fd == STDOUT_FILENO) return true;
  bool moved = dup2(fd, STDOUT_FILENO) == STDOUT_FILENO;
  if (!moved) FailWithErrno("cannot redirect output to " + target);
  close(fd);
  return moved;
}
