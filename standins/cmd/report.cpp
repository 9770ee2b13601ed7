#include "report.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "write_all.h"

int Fail(const std::string& message) {
  WriteAll(STDERR_FILENO, "cmd: " + message + "\n");
  return 1;
}

int FailWithErrno(const std::string& message) {
  return Fail(message + ": " + std::strerror(errno));
}
