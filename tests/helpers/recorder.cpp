// Stands in for the interpreter: appends its argv[0] and argv[1] as one record
// to the file named by RECORD_FILE, then exits with RECORD_EXIT (default 0).
// With RECORD_INTERPRETER set it runs that interpreter on the same arguments
// instead, and records "PASS begin TEXT" before and "PASS end" after it, one
// line each, PASS being the process id of the pass that started it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One write on a file opened for appending, so that records of processes
// running at once never mix.
bool Append(const char* path, const std::string& record) {
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written = write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  close(fd);
  return written;
}

int RunInterpreter(const char* path, const char* interpreter, char** argv) {
  std::string pass = std::to_string(getppid());
  std::string text = argv[1] != nullptr ? argv[1] : "";
  if (!Append(path, pass + " begin " + text + "\n")) return 2;
  pid_t child = fork();
  if (child == 0) {
    execv(interpreter, argv);
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return 2;
  if (!Append(path, pass + " end\n")) return 2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = std::getenv("RECORD_FILE");
  if (path == nullptr) return 2;
  if (const char* interpreter = std::getenv("RECORD_INTERPRETER")) {
    return RunInterpreter(path, interpreter, argv);
  }
  // Records are "argc NUL argv0 NUL argv1 NUL LF" so any byte of the text survives.
  std::string record = std::to_string(argc);
  record += '\0';
  for (int i = 0; i < argc && i < 2; ++i) {
    record += argv[i];
    record += '\0';
  }
  record += '\n';
  if (!Append(path, record)) return 2;
  const char* code = std::getenv("RECORD_EXIT");
  return code != nullptr ? std::atoi(code) : 0;
}
