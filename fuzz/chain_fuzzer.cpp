// The whole chain through the stand-ins: a folder text stored as ef_folder,
// one pass of the real handover with the stand-in interpreter and reg.exe in
// a scratch folder, set up as a scenario the input picks, then the exit code,
// the four values and the files the pass leaves read back.
//
// The folder the pass takes is what the listing's line 5 gives from column
// 22: the stored text up to its first CR or LF, at most 179 characters. When
// that can be quoted (not empty, no '"', '%', '?' or NUL), the stand-in
// interpreter takes it (no control byte but TAB) and the listing's code page
// holds all of it, FolderPath is it byte for byte and InstallPath it and
// "\EF95.EXE"; otherwise both keep what they held. The two DWORDs are 1, both
// launcher files hold the 120 bytes, and the exit code is 0, or 40 when the
// folder is empty. A pass that ends before its first registry write (see
// Scenario) leaves all four values and the launcher files as they were.
//
// The programs come from HANDOVER_CHAIN_BIN when it is set (a build without
// sanitizers starts each of a pass's 21 processes several times faster),
// else from this fuzzer's own bin/ folder. Their coverage is not fed back.
//
// Input: byte 0's low 4 bits pick the scenario, its high 4 bits the code
// pages (kPages); byte 1 is the scenario's parameter; then the folder text,
// its first 300 bytes. One with a NUL byte (which a registry string can't
// hold) is listed, in the console's page as the stand-in would, by a reg.exe
// placed in the folder ahead of the stand-in, which hands every other call on
// to it.
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "launcher_file.h"
#include "registry.h"
#include "registry_text.h"
#include "scratch_folder.h"
#include "win32.h"

namespace {

constexpr std::size_t kLongestFolder = 300;
const std::string kSourceKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quelbrook Media\\QM Games\\Ironholder Warfare The Silver Ledger";
const std::string kEditionKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition";
const std::string kOldFolder = "D:\\Old";
const std::string kOldLiveCopy = "RUN = . old.dat\r\n";
const std::string kLeftover = "an earlier pass's listing\r\n";

// What the pass meets besides the stored folder.
enum class Scenario {
  Plain,
  LeftoverListing,       // a read-only "tsl_temp.txt": refused before the query, exit 1
  ReplaceableListing,    // a writable "tsl_temp.txt": replaced by the query
  ListingFolder,         // a folder "tsl_temp.txt": the listing can't be opened, exit 1
  NoComspec,             // COMSPEC unset: the query can't start, exit 1
  ComspecNamesNothing,   // COMSPEC names no file: the query can't start, exit 1
  ReadFault,             // the listing's first read fails with Windows error 1 to 255
  NetworkFolder,         // the current folder is "\\server\share\...": exit 1
  LockFileReadOnly,      // "_EF95.LCK" can only be opened for reading: locked all the same
  LockFileFolder,        // "_EF95.LCK" is a folder: the pass runs without the lock
  LiveCopyReadOnly,      // "EF95.LCF" can't be deleted: kept, and the copy left out
  kCount,
};

// The console's output (OEM) page and the ANSI page, as HANDOVER_CODE_PAGES gives them.
struct Pages {
  UINT oem;
  UINT ansi;
};
constexpr Pages kPages[] = {{437, 1252}, {850, 1252}, {1252, 1252}, {437, 437}, {437, 850}};

std::string bin;      // the build's bin/ folder: handover and the stand-ins
std::string scratch;  // the pass's current folder

// The file `name` of the scratch folder.
std::string At(const std::string& name) { return scratch + "/" + name; }

std::string ReadBytes(const std::string& name) {
  std::ifstream in(At(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(At(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

void MakeReadOnly(const std::string& name) {
  if (chmod(At(name).c_str(), 0444) != 0) std::abort();
}

bool Exists(const std::string& name) { return access(At(name).c_str(), F_OK) == 0; }

// `text`, stored in the ANSI page, as reg.exe lists it: in the console's page,
// with "?" for a character that page lacks.
std::string Listed(const std::string& text, Pages pages) {
  std::string listed;
  for (char c : text) {
    WCHAR unit = 0;
    char shown = '?';
    BOOL lacking = FALSE;
    if (MultiByteToWideChar(pages.ansi, 0, &c, 1, &unit, 1) != 1 ||
        WideCharToMultiByte(pages.oem, 0, &unit, 1, &shown, 1, nullptr, &lacking) != 1 || lacking) {
      shown = '?';
    }
    listed += shown;
  }
  return listed;
}

// The registry before the pass: the folder (when a string can hold it) and
// the edition's values as an earlier installation left them.
void Seed(const std::string& folder, Pages pages) {
  Registry registry;
  if (folder.find('\0') == std::string::npos) {
    SetValue(registry, kSourceKey, {"ef_folder", ValueType::String, folder, 0});
  } else {
    WriteBytes("listing.bin", "\r\n! REG.EXE VERSION 3.0\r\n\r\n" + kSourceKey +
                                  "\r\n    ef_folder\tREG_SZ\t" + Listed(folder, pages) + "\r\n\r\n");
    WriteBytes("reg.exe", "#!/bin/sh\nif [ \"$1\" = query ]; then exec cat listing.bin; fi\nexec " +
                              bin + "/reg.exe \"$@\"\n");
    if (chmod(At("reg.exe").c_str(), 0755) != 0) std::abort();
  }
  SetValue(registry, kEditionKey, {"FolderPath", ValueType::String, kOldFolder, 0});
  SetValue(registry, kEditionKey, {"InstallPath", ValueType::String, kOldFolder + "\\EF95.EXE", 0});
  SetValue(registry, kEditionKey, {"ShardlineInstalled", ValueType::Dword, "", 0});
  SetValue(registry, kEditionKey, {"VexwallInstalled", ValueType::Dword, "", 7});
  WriteBytes("registry.reg", FormatRegistryText(registry));
}

// Leaves the scratch folder as a fresh one, without the files of the last pass.
void ClearScratch() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(scratch, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

// The files and the environment of `scenario`, its parameter `parameter`.
std::vector<std::string> Prepare(Scenario scenario, std::uint8_t parameter, Pages pages) {
  std::vector<std::string> env = {"PATH=" + bin + ":/usr/bin:/bin",
                                  "HANDOVER_REGISTRY=" + scratch + "/registry.reg",
                                  "HANDOVER_CODE_PAGES=" + std::to_string(pages.oem) + ":" +
                                      std::to_string(pages.ansi)};
  if (scenario == Scenario::ComspecNamesNothing) {
    env.push_back("COMSPEC=" + scratch + "/missing/cmd");
  } else if (scenario != Scenario::NoComspec) {
    env.push_back("COMSPEC=" + bin + "/cmd");
  }
  switch (scenario) {
    case Scenario::LeftoverListing:
      WriteBytes("tsl_temp.txt", kLeftover);
      MakeReadOnly("tsl_temp.txt");
      break;
    case Scenario::ReplaceableListing: WriteBytes("tsl_temp.txt", kLeftover); break;
    case Scenario::ListingFolder:
      if (mkdir(At("tsl_temp.txt").c_str(), 0755) != 0) std::abort();
      break;
    case Scenario::ReadFault:
      env.push_back("HANDOVER_TEST_FAIL_READFILE=1:" + std::to_string(parameter % 255 + 1));
      break;
    case Scenario::NetworkFolder:
      env.push_back("HANDOVER_TEST_UNC_ROOT=" + scratch.substr(0, scratch.rfind('/')));
      break;
    case Scenario::LockFileReadOnly:
      WriteBytes("_EF95.LCK", "");
      MakeReadOnly("_EF95.LCK");
      break;
    case Scenario::LockFileFolder:
      if (mkdir(At("_EF95.LCK").c_str(), 0755) != 0) std::abort();
      break;
    case Scenario::LiveCopyReadOnly:
      WriteBytes("EF95.LCF", kOldLiveCopy);
      MakeReadOnly("EF95.LCF");
      break;
    default: break;
  }
  // A coverage build's programs write their counts where the caller says.
  if (const char* profile = std::getenv("LLVM_PROFILE_FILE")) {
    env.push_back(std::string("LLVM_PROFILE_FILE=") + profile);
  }
  return env;
}

// Runs one pass on a pseudo-terminal of its own, answering its cursor query,
// with its standard output in `output` when that is not empty; returns its
// exit code.
int RunPass(std::vector<std::string> env, const std::string& output) {
  std::string program = bin + "/handover";
  int terminal = -1;
  pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) std::abort();
  if (pid == 0) {
    if (chdir(scratch.c_str()) != 0) _exit(126);
    if (!output.empty()) {
      int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
      close(fd);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {program.data(), nullptr};
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  std::string seen;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EIO once the pass and its children have closed the terminal
    seen.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t at = seen.find("\x1b[6n"); at != std::string::npos; at = seen.find("\x1b[6n")) {
      if (write(terminal, "\x1b[1;1R", 6) != 6) std::abort();
      seen.erase(0, at + 4);
    }
    if (seen.size() > 3) seen.erase(0, seen.size() - 3);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) std::abort();
  close(terminal);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The folder the pass takes from the listing, and whether it gets registered.
std::string TakenFolder(const std::string& stored) {
  return stored.substr(0, stored.find_first_of("\r\n")).substr(0, 179);
}

bool Registered(const std::string& folder, Pages pages) {
  if (folder.empty()) return false;
  for (char c : folder) {
    bool control = static_cast<unsigned char>(c) < 32 && c != '\t';
    // "?" also stands for a character the listing's page lacks.
    if (c == '"' || c == '%' || control || Listed(std::string(1, c), pages) == "?") return false;
  }
  return true;
}

// The exit code of the fatal report for a failed read with Windows error
// `error`: its I/O error number (19 to 31 are 150 to 162, 32 is 5).
int FatalExitCode(int error) {
  if (error >= 19 && error <= 31) return error + 131;
  return error == 32 ? 5 : error;
}

// The fatal report of a failed read, as the pass writes it on its standard output.
bool IsFatalReport(const std::string& report, int number) {
  return std::regex_match(report, std::regex("Runtime error " + std::to_string(number) +
                                             " at 0x([0-9A-F]{8})\r\n  0x\\1\r\n"
                                             "(  0x[0-9A-F]{8}\r\n)*\r\n"));
}

const RegistryValue& EditionValue(const Registry& registry, const std::string& name) {
  const RegistryKey* key = FindKey(registry, kEditionKey);
  const RegistryValue* value = key == nullptr ? nullptr : FindValue(*key, name);
  if (value == nullptr) std::abort();
  return *value;
}

void ExpectString(const Registry& registry, const std::string& name, const std::string& text) {
  const RegistryValue& value = EditionValue(registry, name);
  if (value.type != ValueType::String || value.text != text) std::abort();
}

void ExpectNumber(const Registry& registry, const std::string& name, std::uint32_t number) {
  const RegistryValue& value = EditionValue(registry, name);
  if (value.type != ValueType::Dword || value.number != number) std::abort();
}

// A pass that ended before its first registry write: the values as seeded,
// no launcher file, and the listing only where `listing` says.
void ExpectNothingDone(const Registry& registry, bool listing) {
  ExpectString(registry, "FolderPath", kOldFolder);
  ExpectString(registry, "InstallPath", kOldFolder + "\\EF95.EXE");
  ExpectNumber(registry, "ShardlineInstalled", 0);
  ExpectNumber(registry, "VexwallInstalled", 7);
  if (Exists("_EF95.LCF") || Exists("EF95.LCF") || Exists("_EF95.LCH")) std::abort();
  if (Exists("tsl_temp.txt") != listing) std::abort();
}

// A whole pass: the folder's values, the DWORDs, the launcher files, the
// listing deleted; the live copy as it was where it could not be deleted.
void ExpectWholePass(const Registry& registry, const std::string& folder, bool registered,
                     bool liveCopyKept) {
  ExpectString(registry, "FolderPath", registered ? folder : kOldFolder);
  ExpectString(registry, "InstallPath", (registered ? folder : kOldFolder) + "\\EF95.EXE");
  ExpectNumber(registry, "ShardlineInstalled", 1);
  ExpectNumber(registry, "VexwallInstalled", 1);
  if (ReadBytes("_EF95.LCF") != kLauncherFile) std::abort();
  if (ReadBytes("EF95.LCF") != (liveCopyKept ? kOldLiveCopy : kLauncherFile)) std::abort();
  if (Exists("tsl_temp.txt") || Exists("_EF95.LCH")) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* chosen = std::getenv("HANDOVER_CHAIN_BIN")) {
    bin = chosen;
  } else {
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) std::abort();
    bin.assign(self, static_cast<std::size_t>(length));
    bin.erase(bin.rfind('/'));
  }
  scratch = fuzz_support::MakeScratchFolder("chain-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  auto scenario = static_cast<Scenario>((data[0] & 0x0Fu) % static_cast<unsigned>(Scenario::kCount));
  Pages pages = kPages[(data[0] >> 4) % (sizeof kPages / sizeof kPages[0])];
  std::uint8_t parameter = data[1];
  std::string stored(reinterpret_cast<const char*>(data) + 2,
                     size - 2 < kLongestFolder ? size - 2 : kLongestFolder);
  ClearScratch();
  Seed(stored, pages);
  std::vector<std::string> env = Prepare(scenario, parameter, pages);
  std::string report = scenario == Scenario::ReadFault ? scratch + "/report.txt" : "";
  int exitCode = RunPass(env, report);

  RegistryParse after = ParseRegistryText(ReadBytes("registry.reg"));
  if (!after.ok) std::abort();
  const Registry& registry = after.registry;
  std::string folder = TakenFolder(stored);
  switch (scenario) {
    case Scenario::LeftoverListing:
      if (exitCode != 1 || ReadBytes("tsl_temp.txt") != kLeftover) std::abort();
      ExpectNothingDone(registry, true);
      break;
    case Scenario::ListingFolder:
    case Scenario::NoComspec:
    case Scenario::ComspecNamesNothing:
    case Scenario::NetworkFolder:
      if (exitCode != 1) std::abort();
      ExpectNothingDone(registry, scenario == Scenario::ListingFolder);
      break;
    case Scenario::ReadFault: {
      int number = FatalExitCode(parameter % 255 + 1);
      if (exitCode != number || !IsFatalReport(ReadBytes("report.txt"), number)) std::abort();
      // The query ran and wrote its listing; the delete never came.
      ExpectNothingDone(registry, true);
      break;
    }
    default:
      if (exitCode != (folder.empty() ? 40 : 0)) std::abort();
      ExpectWholePass(registry, folder, Registered(folder, pages),
                      scenario == Scenario::LiveCopyReadOnly);
      break;
  }
  return 0;
}
