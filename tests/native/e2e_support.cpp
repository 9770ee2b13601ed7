#include "e2e_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "posix/windows_names.h"

namespace e2e {
namespace {

std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::size_t CountOf(const std::string& bytes, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

// Reads `fd` until it ends, answering each terminal cursor query with `reply`
// unless it is empty.
std::string Drain(int fd, const std::string& reply) {
  std::string bytes;
  std::size_t answered = 0;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EOF, or EIO once the terminal's last user closed it
    bytes.append(buffer, static_cast<std::size_t>(got));
    for (; !reply.empty() && answered < CountOf(bytes, "\x1b[6n"); ++answered) {
      if (write(fd, reply.data(), reply.size()) < 0) return bytes;
    }
  }
  return bytes;
}

int ExitCodeOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Points descriptor `target` at the file `path`, when one is named: standard
// input reads it, the others write it afresh.
void RedirectTo(const std::string& path, int target) {
  if (path.empty()) return;
  int fd = target == 0 ? open(path.c_str(), O_RDONLY)
                       : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || dup2(fd, target) < 0) _exit(126);
  close(fd);
}

[[noreturn]] void StartChild(std::vector<std::string> argv, std::vector<std::string> env,
                             const RunOptions& options) {
  if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
  RedirectTo(options.stdinFile, 0);
  RedirectTo(options.stdoutFile, 1);
  RedirectTo(options.stderrFile, 2);
  if (options.fileSizeLimit >= 0) {
    // A write past the limit stores what fits (a short write) instead of a signal.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  std::vector<char*> args = CStrings(argv);
  std::vector<char*> envp = CStrings(env);
  execve(args[0], args.data(), envp.data());
  _exit(127);
}

}  // namespace

std::string BinPath(const std::string& name) { return std::string(HANDOVER_BIN_DIR) + "/" + name; }

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

void InstallProgram(const std::string& program, const std::string& folder,
                    const std::string& name) {
  std::string target = folder + "/" + name;
  std::filesystem::copy_file(program, target, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(target, std::filesystem::perms::owner_all);
}

void InstallListingRegTool(const std::string& folder, const std::string& listing) {
  WriteFileBytes(folder + "/listing.bin", listing);
  WriteFileBytes(folder + "/reg.exe",
                 "#!/bin/sh\n"
                 "if [ \"$1\" = query ]; then exec cat '" + folder + "/listing.bin'; fi\n"
                 "exec " + BinPath("reg.exe") + " \"$@\"\n");
  chmod((folder + "/reg.exe").c_str(), 0755);
}

void PutFirstOnPath(RunOptions& options, const std::string& folder) {
  for (std::string& entry : options.env) {
    if (entry.rfind("PATH=", 0) == 0) entry.insert(5, folder + ":");
  }
}

std::vector<std::string> Unprivileged(const std::string& program) {
  if (geteuid() != 0) return {program};
  return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", program};
}

const std::string& DrivesFolder() {
  static const ScratchDir drives;
  return drives.Path();
}

std::string NetworkRootEntry() { return "HANDOVER_TEST_UNC_ROOT=" + DrivesFolder() + "/network"; }

void MakeRecordedFolder(const std::string& folder, unsigned ansiPage) {
  std::string root;
  std::string rest = folder;
  if (rest.size() >= 2 && rest[1] == ':') {
    char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
    root = drive == 'z' ? std::string() : DrivesFolder() + "/" + drive + ":";
    rest = rest.substr(2);
  } else if (rest.rfind("\\\\", 0) == 0) {
    root = DrivesFolder() + "/network";
    rest = rest.substr(1);
  }
  std::string path = root + posix_layer::ResolvedSegments(rest, ansiPage);
  std::filesystem::create_directories(path);
  if (!std::filesystem::is_directory(path)) throw std::runtime_error("could not make " + path);
}
std::vector<std::string> UnprivilegedHandover() { return Unprivileged(BinPath("handover")); }

std::vector<std::string> BaseEnv() {
  std::vector<std::string> env = {"PATH=" + std::string(HANDOVER_BIN_DIR) + ":/usr/bin:/bin",
                                  "HANDOVER_DRIVES=" + DrivesFolder()};
  if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);
  return env;
}

std::string WindowsPath(const std::string& path) {
  std::filesystem::path real = std::filesystem::canonical(std::filesystem::path(path).parent_path()) /
                               std::filesystem::path(path).filename();
  std::string shown = "Z:" + real.string();
  for (char& c : shown) {
    if (c == '/') c = '\\';
  }
  return shown;
}

RunOptions PassOptions(const std::string& folder, const std::string& comspec,
                       const std::string& registry) {
  RunOptions options;
  options.cwd = folder;
  options.terminal = true;
  options.env = BaseEnv();
  if (!comspec.empty()) options.env.push_back("COMSPEC=" + comspec);
  options.env.push_back("HANDOVER_REGISTRY=" + registry);
  return options;
}

RunResult Run(const std::vector<std::string>& argv, const RunOptions& options) {
  RunResult result;
  if (options.terminal) {
    int master = -1;
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) StartChild(argv, options.env, options);
    // The child leads a session of its own: killing its group kills what it started.
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread watchdog;
    if (options.killAfterSeconds > 0) {
      watchdog = std::thread([&] {
        std::unique_lock<std::mutex> held(lock);
        if (!ended.wait_for(held, std::chrono::duration<double>(options.killAfterSeconds),
                            [&] { return done; })) {
          result.killed = true;
          kill(-pid, SIGKILL);
        }
      });
    }
    result.out = Drain(master, "\x1b[" + std::to_string(options.cursorRow) + ";1R");
    int status = 0;
    waitpid(pid, &status, 0);
    {
      std::lock_guard<std::mutex> held(lock);
      done = true;
    }
    ended.notify_all();
    if (watchdog.joinable()) watchdog.join();
    close(master);
    result.exitCode = ExitCodeOf(status);
    return result;
  }
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (options.noTerminal) setsid();
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    StartChild(argv, options.env, options);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  // Standard error is small; drain it on a thread so neither pipe can fill up.
  std::string err;
  std::thread errReader([&] { err = Drain(errPipe[0], ""); });
  result.out = Drain(outPipe[0], "");
  errReader.join();
  close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = ExitCodeOf(status);
  result.err = err;
  return result;
}

std::string RegistryRecording(const std::string& folder) {
  std::string escaped;
  for (char c : folder) escaped += c == '\\' ? "\\\\" : std::string(1, c);
  return "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quelbrook Media\\QM Games\\Ironholder "
         "Warfare The Silver Ledger]\n\"ef_folder\"=\"" +
         escaped + "\"\n";
}

std::string RegistryWithFolder() {
  MakeRecordedFolder("C:\\Games\\Ironholder");
  return RegistryRecording("C:\\Games\\Ironholder");
}

bool WaitForLines(const std::string& path, std::size_t lines, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    std::string bytes = ReadFileBytes(path);
    std::size_t count = 0;
    for (char c : bytes) count += c == '\n' ? 1 : 0;
    if (count >= lines) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace e2e
