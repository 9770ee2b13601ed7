#ifndef _WIN32
#include "console_own_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace console_test {
namespace {

constexpr const char* kOnOwnTerminal = "HANDOVER_CONSOLE_TEST_TERMINAL";

// Copies what is waiting on `from` to `to`; false at its end.
bool Forward(int from, int to) {
  char buffer[4096];
  ssize_t got = read(from, buffer, sizeof buffer);
  if (got <= 0) return false;
  for (ssize_t done = 0; done < got;) {
    ssize_t put = write(to, buffer + done, static_cast<std::size_t>(got - done));
    if (put <= 0) return false;
    done += put;
  }
  return true;
}

// Reads the terminal's output and answers each cursor query as a terminal
// would, with the cursor at kTerminalCursorRow, kTerminalCursorColumn.
void ServeTerminal(int master, std::string& seen) {
  char buffer[4096];
  ssize_t got = read(master, buffer, sizeof buffer);
  if (got <= 0) return;
  seen.append(buffer, static_cast<std::size_t>(got));
  for (std::size_t at = seen.find("\x1b[6n"); at != std::string::npos; at = seen.find("\x1b[6n")) {
    std::string reply = "\x1b[" + std::to_string(kTerminalCursorRow) + ";" +
                        std::to_string(kTerminalCursorColumn) + "R";
    if (write(master, reply.data(), reply.size()) < 0) return;
    seen.erase(0, at + 4);
  }
  // Keep only what may be the start of a query split across reads.
  if (seen.size() > 3) seen.erase(0, seen.size() - 3);
}

}  // namespace

bool OnOwnTerminal() { return std::getenv(kOnOwnTerminal) != nullptr; }

int RunOnOwnTerminal(char** argv) {
  int master = -1;
  int slave = -1;
  struct winsize size {};
  size.ws_col = 80;
  size.ws_row = 25;
  int report[2];
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0 || pipe(report) != 0) return 99;
  pid_t child = fork();
  if (child < 0) return 99;
  if (child == 0) {
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(98);
    int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, 0);
    dup2(report[1], 1);
    dup2(report[1], 2);
    close(nothing);
    close(report[0]);
    close(report[1]);
    close(master);
    close(slave);
    setenv(kOnOwnTerminal, "1", 1);
    execv("/proc/self/exe", argv);
    _exit(97);
  }
  close(report[1]);
  // The slave stays open here so the terminal lives as long as the child.
  std::string seen;
  bool reporting = true;
  while (reporting) {
    struct pollfd waits[2] = {{master, POLLIN, 0}, {report[0], POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) continue;
    if ((waits[0].revents & POLLIN) != 0) ServeTerminal(master, seen);
    if ((waits[1].revents & (POLLIN | POLLHUP)) != 0) reporting = Forward(report[0], 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  close(slave);
  close(report[0]);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ResizeTerminal(unsigned short columns, unsigned short rows) {
  int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (terminal < 0) return false;
  struct winsize size {};
  size.ws_col = columns;
  size.ws_row = rows;
  bool resized = ioctl(terminal, TIOCSWINSZ, &size) == 0;
  close(terminal);
  return resized;
}

}  // namespace console_test
#endif
