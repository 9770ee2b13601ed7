// The whole chain through the stand-ins: a folder text stored as ef_folder,
// one pass of the real handover with the stand-in interpreter and reg.exe in
// a scratch folder, then the four values and the launcher files read back.
//
// The folder the pass takes is what the listing's line 5 gives from column
// 22: the stored text up to its first CR or LF, at most 179 characters. When
// that can be quoted (not empty, no '"', '%', '?' or NUL), the stand-in
// interpreter takes it (no control byte but TAB), the listing's code page
// (437; the stored text is in 1252) holds all of it and a folder is there
// (see FolderThere), FolderPath is it byte for byte and InstallPath it and
// "\EF95.EXE"; otherwise both keep what they held. The two DWORDs are 1, both launcher files hold the 120 bytes, and the
// exit code is 0, or 40 when the folder is empty.
//
// The programs come from HANDOVER_CHAIN_BIN when it is set (a build without
// sanitizers starts each of a pass's 21 processes several times faster),
// else from this fuzzer's own bin/ folder. Their coverage is not fed back.
//
// Input: the folder text, its first 300 bytes. One with a NUL byte (which a
// registry string can't hold) is listed, in page 437 as the stand-in would, by
// a reg.exe placed in the folder ahead of the stand-in, which hands every
// other call on to it.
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

std::string bin;      // the build's bin/ folder: handover and the stand-ins
std::string scratch;  // the pass's current folder
std::string drives;   // HANDOVER_DRIVES: Windows' drives, beside the scratch folder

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

// `text`, stored in page 1252, as reg.exe lists it: in page 437, with "?" for
// a character that page lacks.
std::string Listed(const std::string& text) {
  std::string listed;
  for (char c : text) {
    WCHAR unit = 0;
    char shown = '?';
    BOOL lacking = FALSE;
    if (MultiByteToWideChar(1252, 0, &c, 1, &unit, 1) != 1 ||
        WideCharToMultiByte(437, 0, &unit, 1, &shown, 1, nullptr, &lacking) != 1 || lacking) {
      shown = '?';
    }
    listed += shown;
  }
  return listed;
}

// The registry before the pass: the folder (when a string can hold it) and
// the edition's values as an earlier installation left them.
void Seed(const std::string& folder) {
  Registry registry;
  if (folder.find('\0') == std::string::npos) {
    SetValue(registry, kSourceKey, {"ef_folder", ValueType::String, folder, 0});
  } else {
    WriteBytes("listing.bin", "\r\n! REG.EXE VERSION 3.0\r\n\r\n" + kSourceKey +
                                  "\r\n    ef_folder\tREG_SZ\t" + Listed(folder) + "\r\n\r\n");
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

// Runs one pass on a pseudo-terminal of its own, answering its cursor query;
// returns its exit code.
int RunPass() {
  std::vector<std::string> env = {"PATH=" + bin + ":/usr/bin:/bin", "COMSPEC=" + bin + "/cmd",
                                  "HANDOVER_REGISTRY=" + scratch + "/registry.reg",
                                  "HANDOVER_DRIVES=" + drives};
  // A coverage build's programs write their counts where the caller says.
  if (const char* profile = std::getenv("LLVM_PROFILE_FILE")) {
    env.push_back(std::string("LLVM_PROFILE_FILE=") + profile);
  }
  std::string program = bin + "/handover";
  int terminal = -1;
  pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) std::abort();
  if (pid == 0) {
    if (chdir(scratch.c_str()) != 0) _exit(126);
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

// Makes the folder the pass looks up, where it can be, and tells whether a
// folder is there: one on a drive "C:\" to "Y:\" (in `drives`, as "c:" and
// so on) or "Z:\" (the root folder, never made), without "..", a TAB,
// "<", ">" or "|" (which Windows refuses in a name).
bool FolderThere(const std::string& folder) {
  char drive = static_cast<char>(folder.empty() ? 0 : folder[0] | 0x20);
  if (folder.size() < 3 || drive < 'a' || drive > 'z' || folder[1] != ':' || folder[2] != '\\' ||
      folder.find("..") != std::string::npos ||
      folder.find_first_of("\t<>|") != std::string::npos) {
    return false;
  }
  std::string path = (drive == 'z' ? "" : drives + "/" + drive + ":") + folder.substr(2);
  for (char& c : path) c = c == '\\' ? '/' : c;
  std::error_code ignored;
  if (drive != 'z') std::filesystem::create_directories(path, ignored);
  return std::filesystem::is_directory(path, ignored);
}

bool Registered(const std::string& folder) {
  if (folder.empty()) return false;
  for (char c : folder) {
    bool control = static_cast<unsigned char>(c) < 32 && c != '\t';
    // "?" also stands for a character the listing's page lacks.
    if (c == '"' || c == '%' || control || Listed(std::string(1, c)) == "?") return false;
  }
  return true;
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

void ExpectOne(const Registry& registry, const std::string& name) {
  const RegistryValue& value = EditionValue(registry, name);
  if (value.type != ValueType::Dword || value.number != 1) std::abort();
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
  std::string root = fuzz_support::MakeScratchFolder("chain-fuzz");
  scratch = root + "/pass";
  drives = root + "/drives";
  if (mkdir(scratch.c_str(), 0700) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string stored(reinterpret_cast<const char*>(data), size < kLongestFolder ? size : kLongestFolder);
  for (const char* name : {"reg.exe", "listing.bin", "_EF95.LCF", "EF95.LCF", "_EF95.LCH"}) {
    unlink(At(name).c_str());
  }
  std::error_code ignored;
  std::filesystem::remove_all(drives, ignored);
  if (mkdir(drives.c_str(), 0700) != 0) std::abort();
  Seed(stored);
  std::string folder = TakenFolder(stored);
  bool there = FolderThere(folder);
  if (RunPass() != (folder.empty() ? 40 : 0)) std::abort();

  RegistryParse after = ParseRegistryText(ReadBytes("registry.reg"));
  if (!after.ok) std::abort();
  bool registered = Registered(folder) && there;
  ExpectString(after.registry, "FolderPath", registered ? folder : kOldFolder);
  ExpectString(after.registry, "InstallPath", (registered ? folder : kOldFolder) + "\\EF95.EXE");
  ExpectOne(after.registry, "ShardlineInstalled");
  ExpectOne(after.registry, "VexwallInstalled");
  if (ReadBytes("_EF95.LCF") != kLauncherFile || ReadBytes("EF95.LCF") != kLauncherFile) std::abort();
  if (access(At("tsl_temp.txt").c_str(), F_OK) == 0 || access(At("_EF95.LCH").c_str(), F_OK) == 0) std::abort();
  return 0;
}
