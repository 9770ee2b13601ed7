// The console of the POSIX layer: a screen-buffer model drawn on the terminal.
#include <fcntl.h>
#include <unistd.h>

#include "posix_object.h"

namespace posix_layer {

HANDLE OpenConsoleOutput() {
  int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    SetLastErrorFromErrno();
    return INVALID_HANDLE_VALUE;
  }
  return NewFileHandle(fd);
}

}  // namespace posix_layer
