// The whole chain through the stand-ins: a folder text stored as ef_folder,
// one pass of the real handover with the stand-in interpreter and reg.exe in
// a scratch folder, set up as a scenario the input picks, then the exit code,
// the four values and the files the pass leaves read back.
//
// The folder the pass takes is what the listing's line 5 gives from column
// 22: the stored text up to its first CR or LF, at most 179 bytes. It is
// registered when it was not cut there, can be quoted (not empty, no '"', '%', '?' or NUL, and
// in a double-byte page no lead byte without its trail byte at its end), the
// stand-in interpreter takes it (no control byte but TAB), the listing's
// code page holds all of it and a folder is there, looked up as InstallPath
// uses it (FolderIsThere): then
// FolderPath holds its letters and InstallPath them and "\EF95.EXE";
// otherwise both keep what they held. The two DWORDs are 1, the master and
// the live copy hold the 120 bytes, and the exit code is 0, or 40 when the
// folder is empty. A pass that ends before its first registry write (see
// Scenario) leaves all four values as they were and makes no launcher file.
// A pass that goes 30 s without a word on its terminal waits on a question:
// it is killed, and that is a failure.
//
// The programs come from HANDOVER_CHAIN_BIN when it is set (a build without
// sanitizers starts each of a pass's 21 processes several times faster),
// else from this fuzzer's own bin/ folder. Their coverage is not fed back.
//
// Input: byte 0 picks the scenario (byte 0 modulo their count) and the code
// pages (kPages, by the quotient); byte 1 is the scenario's parameter, its
// bit 0 also keeping the recorded folder from being made; then the folder
// text, its first 300 bytes. A text that is no text of the ANSI page (a
// registry keeps letters) is left out. One with a NUL byte (which a registry
// string can't hold) is listed, in the console's page as the stand-in would,
// by a reg.exe in a folder ahead of the stand-in on PATH (the pass refuses one
// in its own folder), which hands every other call on to it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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
#include "posix/tables/lead_bytes.h"
#include "posix/windows_names.h"
#include "win32.h"

namespace {

constexpr std::size_t kLongestFolder = 300;
// The longest a pass may go without writing on its terminal, in milliseconds.
constexpr int kQuietestPass = 30000;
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
  HiddenListing,         // a hidden or system "tsl_temp.txt": refused before the query, exit 1
  LiveCopyFolder,        // "EF95.LCF" is a folder: neither deleted nor copied onto
  FlushFails,            // the build file's flush fails with Windows error 1 to 255
  ListingHeldBriefly,    // the listing's open is refused for sharing 0 to 3 times, or always
  DeletePending,         // "EF95.LCF" is delete pending for 0.1 s, or for longer than waited
  LongFolder,            // the current folder's name is 247 characters or more: exit 1
  PlantedProgram,        // a program cmd.exe would run for "reg.exe": never run, exit 1
  LinkedName,            // a name the pass uses is a link out of the folder: exit 1
  kCount,
};

// The console's output (OEM) page and the ANSI page, as HANDOVER_CODE_PAGES gives them.
struct Pages {
  UINT oem;
  UINT ansi;
};
constexpr Pages kPages[] = {{437, 1252}, {850, 1252}, {1252, 1252}, {437, 437}, {437, 850},
                            {932, 932},  {936, 936},  {949, 949},   {950, 950}};

std::string bin;      // the build's bin/ folder: handover and the stand-ins
std::string root;     // the scratch folder that holds the three below
std::string scratch;  // the pass's current folder
std::string drives;   // HANDOVER_DRIVES: "c:" in it stands for C:, and so on
std::string network;  // HANDOVER_TEST_UNC_ROOT: "server/share" in it stands for "\\server\share"
std::string tools;    // first on PATH: the reg.exe that lists a folder with a NUL byte
std::string outside;  // another user's files, which links in the pass's folder name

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

// What the pass leaves as the live copy "EF95.LCF".
enum class LiveCopy { Master, Old, Folder, None };

// The parameter that makes a scenario wait out a brief hold's whole bound (2 s):
// one value alone, so that fuzzing spends little time on it.
constexpr std::uint8_t kLongHold = 0xFF;

// `text`, stored in the ANSI page, as reg.exe lists it: in the console's page,
// with "?" for a character that page lacks. Only single-byte pages differ.
std::string Listed(const std::string& text, Pages pages) {
  if (pages.oem == pages.ansi) return text;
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
    WriteBytes("../tool/listing.bin", "\r\n! REG.EXE VERSION 3.0\r\n\r\n" + kSourceKey +
                                          "\r\n    ef_folder\tREG_SZ\t" + Listed(folder, pages) +
                                          "\r\n\r\n");
    WriteBytes("../tool/reg.exe", "#!/bin/sh\nif [ \"$1\" = query ]; then exec cat " + tools +
                                      "/listing.bin; fi\nexec " + bin + "/reg.exe \"$@\"\n");
    if (chmod((tools + "/reg.exe").c_str(), 0755) != 0) std::abort();
  }
  SetValue(registry, kEditionKey, {"FolderPath", ValueType::String, kOldFolder, 0});
  SetValue(registry, kEditionKey, {"InstallPath", ValueType::String, kOldFolder + "\\EF95.EXE", 0});
  SetValue(registry, kEditionKey, {"ShardlineInstalled", ValueType::Dword, "", 0});
  SetValue(registry, kEditionKey, {"VexwallInstalled", ValueType::Dword, "", 7});
  WriteBytes("registry.reg", FormatRegistryText(registry));
}

// Leaves the pass's folder empty, and no folder on a drive or a share.
void ClearScratch() {
  std::error_code ignored;
  for (const std::string& folder : {scratch, drives, network, tools, outside}) {
    std::filesystem::remove_all(folder, ignored);
    if (!std::filesystem::create_directory(folder, ignored)) std::abort();
  }
  for (const char* drive : {"/c:", "/d:"}) std::filesystem::create_directory(drives + drive, ignored);
}

// The letters of `text` in the ANSI page `page`; U+FFFD stands for a byte or
// pair that is no letter there.
std::u16string Letters(const std::string& text, UINT page) {
  std::u16string letters(text.size(), u'\0');
  int units = text.empty() ? 0
                           : MultiByteToWideChar(page, 0, text.data(), static_cast<int>(text.size()),
                                                 letters.data(), static_cast<int>(letters.size()));
  letters.resize(static_cast<std::size_t>(units));
  return letters;
}

// True when `byte` starts a two-byte letter in the double-byte page `page`.
bool IsLeadByte(UINT page, unsigned char byte) { return IsLeadByteOf(page, byte); }

// True when the last byte of `folder` is a lead byte without its trail byte.
bool EndsInLoneLeadByte(const std::string& folder, UINT page) {
  bool lone = false;
  for (std::size_t at = 0; at < folder.size(); ++at) {
    lone = IsLeadByte(page, static_cast<unsigned char>(folder[at])) && at + 1 == folder.size();
    if (IsLeadByte(page, static_cast<unsigned char>(folder[at]))) ++at;
  }
  return lone;
}

// The whole-letter backslashes `folder` ends in, in the ANSI page `page`.
std::size_t TrailingBackslashes(const std::string& folder, UINT page) {
  std::size_t backslashes = 0;
  for (std::size_t at = 0; at < folder.size(); ++at) {
    bool lead = IsLeadByte(page, static_cast<unsigned char>(folder[at]));
    backslashes = !lead && folder[at] == '\\' ? backslashes + 1 : 0;
    if (lead) ++at;
  }
  return backslashes;
}

// True when `folder` names a folder from the root of a drive ("X:\") or of
// a share ("\\server\share", the share's name not starting with "\"), the
// server's name read as letters of `page`.
bool IsAbsolute(const std::string& folder, UINT page) {
  char drive = static_cast<char>(folder.empty() ? 0 : folder[0] | 0x20);
  if (folder.size() >= 3 && drive >= 'a' && drive <= 'z' && folder.compare(1, 2, ":\\") == 0) {
    return true;
  }
  if (folder.size() < 2 || folder.compare(0, 2, "\\\\") != 0) return false;
  std::size_t share = 2;
  while (share < folder.size() && folder[share] != '\\') {
    share += IsLeadByte(page, static_cast<unsigned char>(folder[share])) ? 2 : 1;
  }
  return share > 2 && share + 1 < folder.size() && folder[share + 1] != '\\';
}

// Where the POSIX layer looks the absolute `folder` up: a drive's folder in
// `drives` (Z: is "/"), a share's in `network`, the rest as Win32 resolves it.
std::string PosixFolder(const std::string& folder, UINT page) {
  char drive = static_cast<char>(folder[0] | 0x20);
  std::string place = folder[0] == '\\' ? network
                      : drive == 'z'      ? std::string()
                                          : drives + "/" + drive + ":";
  return place + posix_layer::ResolvedSegments(folder.substr(folder[0] == '\\' ? 1 : 2), page);
}

// Makes the folder the other product recorded, where a pass looks it up; not
// on Z: (the whole file system) nor on a way through "..".
void MakeRecordedFolder(const std::string& folder, UINT page) {
  if (!IsAbsolute(folder, page) || (folder[0] | 0x20) == 'z' ||
      folder.find('\0') != std::string::npos) {
    return;
  }
  std::string path = PosixFolder(folder, page);
  if (("/" + path + "/").find("/../") != std::string::npos) return;
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
}

// True when the pass finds a folder at `folder`: absolute, no TAB, "<", ">" or
// "|" in it (Windows refuses them in a name), and a directory at its place,
// looked up with exactly one trailing backslash.
bool FolderIsThere(const std::string& folder, UINT page) {
  if (!IsAbsolute(folder, page) || posix_layer::RefusedByWindows(folder, page)) return false;
  std::string lookup = folder.substr(0, folder.size() - TrailingBackslashes(folder, page)) + "\\";
  struct stat info {};
  return stat(PosixFolder(lookup, page).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The other user's file that a link in the pass's folder may name.
const std::string kOtherFile = "another user's file\r\n";

// The name the scenario plants, picked by its parameter (bit 0 aside): a
// program cmd.exe would run for "reg.exe" (PATHEXT unset), or a name the pass uses.
std::string PlantedName(Scenario scenario, std::uint8_t parameter) {
  static const char* const kPrograms[] = {"reg.exe", "reg.exe.COM", "reg.exe.EXE", "reg.exe.BAT",
                                          "reg.exe.CMD"};
  static const char* const kPassNames[] = {"tsl_temp.txt", "_EF95.LCH", "_EF95.LCF", "EF95.LCF",
                                           "_EF95.LCK"};
  return (scenario == Scenario::PlantedProgram ? kPrograms : kPassNames)[parameter / 2 % 5];
}

// Makes `name` a hard link to the other user's file, a symbolic link to it,
// or one to a name outside where nothing is yet, as the parameter picks.
void PlantLink(const std::string& name, std::uint8_t parameter) {
  WriteBytes("../outside/other.txt", kOtherFile);
  int kind = parameter / 10 % 3;
  std::string target = outside + (kind == 2 ? "/made" : "/other.txt");
  int made = kind == 0 ? link(target.c_str(), At(name).c_str())
                       : symlink(target.c_str(), At(name).c_str());
  if (made != 0) std::abort();
}

// The files and the environment of `scenario`, its parameter `parameter`.
std::vector<std::string> Prepare(Scenario scenario, std::uint8_t parameter, Pages pages) {
  std::vector<std::string> env = {"PATH=" + tools + ":" + bin + ":/usr/bin:/bin",
                                  "HANDOVER_REGISTRY=" + scratch + "/registry.reg",
                                  "HANDOVER_DRIVES=" + drives,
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
    case Scenario::NetworkFolder: env.push_back("HANDOVER_TEST_UNC_ROOT=" + root); break;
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
    case Scenario::HiddenListing: {
      // Kept as Wine keeps them: "0x2" hidden, "0x4" system.
      std::string attributes = parameter % 3 == 0 ? "0x2" : parameter % 3 == 1 ? "0x4" : "0x6";
      WriteBytes("tsl_temp.txt", kLeftover);
      if (setxattr(At("tsl_temp.txt").c_str(), "user.DOSATTRIB", attributes.data(),
                   attributes.size(), 0) != 0) {
        std::abort();
      }
      break;
    }
    case Scenario::LiveCopyFolder:
      if (mkdir(At("EF95.LCF").c_str(), 0755) != 0) std::abort();
      break;
    case Scenario::FlushFails:
      env.push_back("HANDOVER_TEST_FAIL_FLUSH=1:" + std::to_string(parameter % 255 + 1));
      break;
    case Scenario::ListingHeldBriefly:
      env.push_back("HANDOVER_TEST_REFUSE_SHARING=tsl_temp.txt:" +
                    std::to_string(parameter == kLongHold ? 1000 : parameter % 4));
      break;
    case Scenario::DeletePending:
      env.push_back(std::string("HANDOVER_TEST_DELETE_PENDING=EF95.LCF:") +
                    (parameter == kLongHold ? "5000" : "100"));
      break;
    case Scenario::PlantedProgram:
      WriteBytes(PlantedName(scenario, parameter),
                 "#!/bin/sh\necho ran >> " + outside + "/ran.log\n");
      if (chmod(At(PlantedName(scenario, parameter)).c_str(), 0755) != 0) std::abort();
      break;
    case Scenario::LinkedName: PlantLink(PlantedName(scenario, parameter), parameter); break;
    default: break;
  }
  if (scenario != Scenario::NetworkFolder) env.push_back("HANDOVER_TEST_UNC_ROOT=" + network);
  // A coverage build's programs write their counts where the caller says.
  if (const char* profile = std::getenv("LLVM_PROFILE_FILE")) {
    env.push_back(std::string("LLVM_PROFILE_FILE=") + profile);
  }
  return env;
}

// A folder in the pass's folder whose name, as GetCurrentDirectoryA gives it
// ("Z:" and the path), has 247 characters and `more`: too long for cmd.exe.
std::string LongFolder(std::size_t more) {
  std::size_t length = 247 + more;
  std::string path = scratch;
  while (length - path.size() > 200) path += "/" + std::string(100, 'L');
  return path + "/" + std::string(length - 3 - path.size(), 'L');
}

// Runs one pass in `folder` on a pseudo-terminal of its own, answering its
// cursor query, with its standard output in `output` when that is not empty;
// returns its exit code.
int RunPass(std::vector<std::string> env, const std::string& folder, const std::string& output) {
  std::string program = bin + "/handover";
  int terminal = -1;
  pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) std::abort();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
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
    // A pass that shows nothing for a long while waits on a question: a fault.
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, kQuietestPass) == 0) {
      kill(pid, SIGKILL);
      std::abort();
    }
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

// The folder the pass takes from the listing, and whether it gets registered:
// never when line 5 was cut, its folder longer than 179 bytes.
std::string TakenFolder(const std::string& stored) {
  return stored.substr(0, stored.find_first_of("\r\n"));
}

bool Registered(const std::string& line, Pages pages) {
  std::string folder = line.substr(0, 179);
  if (line.size() > 179 || folder.empty() || EndsInLoneLeadByte(folder, pages.ansi)) return false;
  for (char c : folder) {
    bool control = static_cast<unsigned char>(c) < 32 && c != '\t';
    // "?" also stands for a character the listing's page lacks.
    if (c == '"' || c == '%' || control || Listed(std::string(1, c), pages) == "?") return false;
  }
  return FolderIsThere(folder, pages.ansi);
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

// The value `name` holds the letters of `text` in the ANSI page `page` (a
// double-byte page may write one letter in two ways).
void ExpectString(const Registry& registry, const std::string& name, const std::string& text,
                  UINT page) {
  const RegistryValue& value = EditionValue(registry, name);
  if (value.type != ValueType::String || Letters(value.text, page) != Letters(text, page)) std::abort();
}

void ExpectNumber(const Registry& registry, const std::string& name, std::uint32_t number) {
  const RegistryValue& value = EditionValue(registry, name);
  if (value.type != ValueType::Dword || value.number != number) std::abort();
}

// A pass that ended before its first registry write: the values as seeded,
// no launcher file, and the listing only where `listing` says; the name
// `planted`, as the scenario left it, aside.
void ExpectNothingDone(const Registry& registry, bool listing, const std::string& planted = "") {
  ExpectString(registry, "FolderPath", kOldFolder, 1252);
  ExpectString(registry, "InstallPath", kOldFolder + "\\EF95.EXE", 1252);
  ExpectNumber(registry, "ShardlineInstalled", 0);
  ExpectNumber(registry, "VexwallInstalled", 7);
  for (const char* name : {"_EF95.LCF", "EF95.LCF", "_EF95.LCH"}) {
    if (name != planted && Exists(name)) std::abort();
  }
  if (planted != "tsl_temp.txt" && Exists("tsl_temp.txt") != listing) std::abort();
}

// A whole pass: the folder's values, the DWORDs, the master published (or
// left as the build file), the live copy as `live` says, the listing deleted.
void ExpectWholePass(const Registry& registry, const std::string& folder, UINT page,
                     bool registered, bool published, LiveCopy live) {
  ExpectString(registry, "FolderPath", registered ? folder : kOldFolder, page);
  ExpectString(registry, "InstallPath", (registered ? folder : kOldFolder) + "\\EF95.EXE", page);
  ExpectNumber(registry, "ShardlineInstalled", 1);
  ExpectNumber(registry, "VexwallInstalled", 1);
  std::string master = published ? "_EF95.LCF" : "_EF95.LCH";
  if (ReadBytes(master) != kLauncherFile || Exists(published ? "_EF95.LCH" : "_EF95.LCF")) {
    std::abort();
  }
  bool folderThere = std::filesystem::is_directory(At("EF95.LCF"));
  if (folderThere != (live == LiveCopy::Folder)) std::abort();
  if (live == LiveCopy::None && Exists("EF95.LCF")) std::abort();
  if ((live == LiveCopy::Master && ReadBytes("EF95.LCF") != kLauncherFile) ||
      (live == LiveCopy::Old && ReadBytes("EF95.LCF") != kOldLiveCopy)) {
    std::abort();
  }
  if (Exists("tsl_temp.txt")) std::abort();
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
  root = fuzz_support::MakeScratchFolder("chain-fuzz");
  scratch = root + "/pass";
  drives = root + "/drives";
  network = root + "/network";
  tools = root + "/tool";
  outside = root + "/outside";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  constexpr unsigned kScenarios = static_cast<unsigned>(Scenario::kCount);
  auto scenario = static_cast<Scenario>(data[0] % kScenarios);
  Pages pages = kPages[data[0] / kScenarios % (sizeof kPages / sizeof kPages[0])];
  std::uint8_t parameter = data[1];
  std::string stored(reinterpret_cast<const char*>(data) + 2,
                     size - 2 < kLongestFolder ? size - 2 : kLongestFolder);
  // A registry keeps letters: a text that is none in the ANSI page can't be stored.
  if (Letters(stored, pages.ansi).find(u'\uFFFD') != std::u16string::npos) return 0;
  std::string line = TakenFolder(stored);
  std::string folder = line.substr(0, 179);
  ClearScratch();
  if ((parameter & 1u) == 0) MakeRecordedFolder(folder, pages.ansi);
  Seed(stored, pages);
  std::vector<std::string> env = Prepare(scenario, parameter, pages);
  std::string report = scenario == Scenario::ReadFault ? scratch + "/report.txt" : "";
  std::string folderOfPass =
      scenario == Scenario::LongFolder ? LongFolder(parameter % 64) : scratch;
  std::filesystem::create_directories(folderOfPass);
  int exitCode = RunPass(env, folderOfPass, report);

  RegistryParse after = ParseRegistryText(ReadBytes("registry.reg"));
  if (!after.ok) std::abort();
  const Registry& registry = after.registry;
  switch (scenario) {
    case Scenario::LeftoverListing:
    case Scenario::HiddenListing:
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
    case Scenario::LongFolder:
      // Nothing is written in that folder either, not even the lock file.
      if (exitCode != 1 || !std::filesystem::is_empty(folderOfPass)) std::abort();
      ExpectNothingDone(registry, false);
      break;
    case Scenario::PlantedProgram:
    case Scenario::LinkedName: {
      // Before any command and before the lock: nothing ran, nothing outside
      // changed or was made.
      std::string planted = PlantedName(scenario, parameter);
      if (exitCode != 1 || (planted != "_EF95.LCK" && Exists("_EF95.LCK"))) std::abort();
      ExpectNothingDone(registry, false, planted);
      std::error_code ignored;
      bool linked = scenario == Scenario::LinkedName;
      std::vector<std::string> left;
      for (const auto& entry : std::filesystem::directory_iterator(outside, ignored)) {
        left.push_back(entry.path().filename().string());
      }
      if (left != (linked ? std::vector<std::string>{"other.txt"} : std::vector<std::string>{})) {
        std::abort();
      }
      if (linked && ReadBytes("../outside/other.txt") != kOtherFile) std::abort();
      break;
    }
    case Scenario::ReadFault: {
      int number = FatalExitCode(parameter % 255 + 1);
      if (exitCode != number || !IsFatalReport(ReadBytes("report.txt"), number)) std::abort();
      // The query ran and wrote its listing; the delete never came.
      ExpectNothingDone(registry, true);
      break;
    }
    case Scenario::ListingHeldBriefly:
      if (parameter == kLongHold) {
        if (exitCode != 1) std::abort();
        ExpectNothingDone(registry, true);
        break;
      }
      [[fallthrough]];
    default: {
      if (exitCode != (folder.empty() ? 40 : 0)) std::abort();
      // A flush that fails leaves the build file unpublished, and so no live
      // copy, unless the device can't flush at all (errors 1 and 50).
      int flushError = parameter % 255 + 1;
      bool published = scenario != Scenario::FlushFails || flushError == 1 || flushError == 50;
      LiveCopy live = !published ? LiveCopy::None
                      : scenario == Scenario::LiveCopyReadOnly ? LiveCopy::Old
                      : scenario == Scenario::LiveCopyFolder   ? LiveCopy::Folder
                      : scenario == Scenario::DeletePending && parameter == kLongHold
                          ? LiveCopy::None
                          : LiveCopy::Master;
      ExpectWholePass(registry, folder, pages.ansi, Registered(line, pages), published, live);
      break;
    }
  }
  return 0;
}
