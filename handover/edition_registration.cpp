#include "edition_registration.h"

#include "code_page.h"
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
  for (std::size_t at = 0; at < folder.size(); ++at) {
    if (IsDBCSLeadByteEx(ansiPage, static_cast<BYTE>(folder[at]))) {
      end = FolderEnd{0, at + 1 == folder.size()};
      ++at;
    } else {
      end.backslashes = folder[at] == '\\' ? end.backslashes + 1 : 0;
    }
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

FolderRegistration RegisterEdition() {
  FolderRegistration outcome = FolderRegistration::NotFound;
  if (!InstallFolder.Empty()) {
    // The listing is in the console's code page; a command line is read in the ANSI one.
    char ansi[kInstallFolderCapacity];
    std::size_t length = 0;
    UINT ansiPage = GetACP();
    outcome = FolderRegistration::Refused;
    if (ConsoleTextToAnsi(InstallFolder.View(), ansi, sizeof ansi, length) &&
        FolderCanBeQuoted(std::string_view(ansi, length), ansiPage)) {
      std::string_view folder(ansi, length);
      RunCommand(BuildFolderPathCommand(folder, ansiPage).View());
      RunCommand(BuildInstallPathCommand(folder, ansiPage).View());
      outcome = FolderRegistration::Written;
    }
  }
  RunCommand(kShardlineCommand);
  RunCommand(kVexwallCommand);
  return outcome;
}
