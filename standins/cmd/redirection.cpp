#include "redirection.h"

#include <fcntl.h>
#include <unistd.h>

#include "file_commands.h"
#include "report.h"

bool RedirectOutput(const ParsedCommand& command) {
  if (command.output == Output::Inherit) return true;
  const char* target = command.output == Output::Discard ? "/dev/null" : command.outputFile.c_str();
  int flags = O_WRONLY | O_CLOEXEC;
  if (command.output == Output::Truncate) flags |= O_CREAT | O_TRUNC;
  if (command.output == Output::Append) flags |= O_CREAT | O_APPEND;
  // ">" replaces its file as CreateFile's CREATE_ALWAYS does, which refuses a
  // hidden or system file; ">>" opens it as it stands.
  if (command.output != Output::Discard &&
      (IsReadOnly(target) || (command.output == Output::Truncate && IsHiddenOrSystem(target)))) {
    Fail("Access is denied.");
    return false;
  }
  int fd = open(target, flags, 0666);
  if (fd < 0) {
    FailWithErrno(std::string("cannot open ") + target + " for output");
    return false;
  }
  if (fd == STDOUT_FILENO) return true;
  bool moved = dup2(fd, STDOUT_FILENO) == STDOUT_FILENO;
  if (!moved) FailWithErrno(std::string("cannot redirect output to ") + target);
  close(fd);
  return moved;
}
