#include "report.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

int Fail(const std::string& message) {
  WriteAll(STDERR_FILENO, "cmd: " + message + "\n");
  return 1;
}

int FailWithErrno(const std::string& message) {
  return Fail(message + ": " + std::strerror(errno));
}
