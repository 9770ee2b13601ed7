#include "edition_registration.h"

#include "code_page.h"
#include "folder_entry.h"
#include "install_folder.h"
#include "win32.h"

namespace {

constexpr std::string_view kFolderPrefix =
    "/C reg.exe add \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition\" "
    "/v FolderPath /t REG_SZ /d \"";
constexpr std::string_view kFolderSuffix = "\" /f";
constexpr std::string_view kInstallPrefix =
    "/C reg.exe add \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition\" "
    "/v InstallPath /t REG_SZ /d \"";
constexpr std::string_view kInstallSuffix = "\\EF95.EXE\" /f";
constexpr std::string_view kShardlineCommand =
    "/C reg.exe add \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition\" "
    "/v ShardlineInstalled /t REG_DWORD /d 0x1 /f";
constexpr std::string_view kVexwallCommand =
    "/C reg.exe add \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition\" "
    "/v VexwallInstalled /t REG_DWORD /d 0x1 /f";

// A folder of backslashes alone gives the longest command: every one doubled.
static_assert(kFolderPrefix.size() + 2 * kInstallFolderCapacity + kFolderSuffix.size() <=
                  kCommandCapacity,
              "the FolderPath command of every folder fits a command text");

// How `folder` ends, read as letters of the ANSI page `ansiPage`: reg.exe
// reads its command line as Unicode, where a double-byte letter's trail byte
// 0x5C is no backslash, and a lead byte takes the byte after it along.
struct FolderEnd {
  std::size_t backslashes;  // the whole-letter backslashes it ends in
  bool loneLeadByte;        // its last byte is a lead byte
};

FolderEnd ReadFolderEnd(std::string_view folder, UINT ansiPage) {
  FolderEnd end{0, false};
  for (std::size_t at = 0; at < folder.size();) {
    std::size_t size = LetterSize(folder[at], ansiPage);
    end.loneLeadByte = size == 2 && at + 1 == folder.size();
    end.backslashes = size == 1 && folder[at] == '\\' ? end.backslashes + 1 : 0;
    at += size;
  }
  return end;
}

// `prefix`, the folder, `doubled` backslashes more, then `suffix`; empty when
// the folder can't be quoted.
CommandText BuildStringCommand(std::string_view prefix, std::string_view folder, UINT ansiPage,
                               std::size_t doubled, std::string_view suffix) {
  CommandText command;
  if (!FolderCanBeQuoted(folder, ansiPage)) return command;
  command.Assign(prefix);
  command.Append(folder);
  for (; doubled > 0; --doubled) command.Append('\\');
  command.Append(suffix);
  return command;
}

// True when `folder` starts with a drive letter, ":" and "\", or with "\\",
// a server, "\" and a share: it names the same folder from every current one.
// The server's name is read as letters of the ANSI page `ansiPage`.
bool IsAbsolute(std::string_view folder, UINT ansiPage) {
  if (folder.size() >= 3 && folder[1] == ':' && folder[2] == '\\') {
    char drive = static_cast<char>(folder[0] | 0x20);
    return drive >= 'a' && drive <= 'z';
  }
  if (folder.size() < 5 || folder[0] != '\\' || folder[1] != '\\') return false;
  std::size_t share = 2;
  while (share < folder.size() && folder[share] != '\\') {
    share += LetterSize(folder[share], ansiPage);
  }
  return share > 2 && share + 1 < folder.size() && folder[share + 1] != '\\';
}

// True when a folder is there at the absolute `folder`, looked up in the form
// InstallPath uses it: with exactly one trailing backslash (a root keeps its
// own). Without one, Windows would drop trailing dots and blanks from its last
// name and find a folder that "folder\EF95.EXE" is not in; with it, Windows
// drops a single trailing dot, as it does in InstallPath.
// Critical errors fail the lookup instead of asking, so an empty floppy or CD
// drive shows no dialog; the mode is put back at once, as every command the
// pass starts would inherit it.
// Backslashes count only as whole letters of the ANSI page `ansiPage`.
bool FolderIsThere(std::string_view folder, UINT ansiPage) {
  char path[kInstallFolderCapacity + 2];
  std::size_t length = folder.size() - ReadFolderEnd(folder, ansiPage).backslashes;
  for (std::size_t i = 0; i < length; ++i) path[i] = folder[i];
  path[length++] = '\\';
  path[length] = '\0';
  UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
  bool there = IsFolder(path);
  SetErrorMode(previous);
  return there;
}

// Runs one reg.exe add; sets `failed` when it fails.
void RunAdd(std::string_view command, bool& failed) {
  if (CommandFailed(RunCommand(command))) failed = true;
}

}  // namespace

bool FolderCanBeQuoted(std::string_view folder, UINT ansiPage) {
  if (folder.empty()) return false;
  for (char c : folder) {
    if (c == '"' || c == '%' || c == '\0' || c == '?') return false;
  }
  return !ReadFolderEnd(folder, ansiPage).loneLeadByte;
}

CommandText BuildFolderPathCommand(std::string_view folder, UINT ansiPage) {
  // reg.exe halves a run of backslashes before a quote: double the run so
  // the data ends in exactly the backslashes the folder ends in.
  return BuildStringCommand(kFolderPrefix, folder, ansiPage,
                            ReadFolderEnd(folder, ansiPage).backslashes, kFolderSuffix);
}

CommandText BuildInstallPathCommand(std::string_view folder, UINT ansiPage) {
  return BuildStringCommand(kInstallPrefix, folder, ansiPage, 0, kInstallSuffix);
}

FolderRegistration RegisterEdition(bool& writesFailed) {
  writesFailed = false;
  FolderRegistration outcome = FolderRegistration::NotFound;
  // What is left of a cut folder is never the recorded one, though it may be
  // there (its parent, where the cut fell on a backslash).
  if (InstallFolderCut) {
    outcome = FolderRegistration::Cut;
  } else if (!InstallFolder.Empty()) {
    // The listing is in the console's code page; a command line is read in the ANSI one.
    char ansi[kInstallFolderCapacity];
    std::size_t length = 0;
    UINT ansiPage = GetACP();
    outcome = FolderRegistration::Refused;
    if (ConsoleTextToAnsi(InstallFolder.View(), ansi, sizeof ansi, length) &&
        FolderCanBeQuoted(std::string_view(ansi, length), ansiPage)) {
      std::string_view folder(ansi, length);
      outcome = FolderRegistration::NotThere;
      if (IsAbsolute(folder, ansiPage) && FolderIsThere(folder, ansiPage)) {
        RunAdd(BuildFolderPathCommand(folder, ansiPage).View(), writesFailed);
        RunAdd(BuildInstallPathCommand(folder, ansiPage).View(), writesFailed);
        outcome = FolderRegistration::Written;
      }
    }
  }
  RunAdd(kShardlineCommand, writesFailed);
  RunAdd(kVexwallCommand, writesFailed);
  return outcome;
}
