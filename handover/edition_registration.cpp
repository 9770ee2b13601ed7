#include "edition_registration.h"

#include "code_page.h"
#include "install_folder.h"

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

std::size_t TrailingBackslashes(std::string_view folder) {
  std::size_t count = 0;
  while (count < folder.size() && folder[folder.size() - 1 - count] == '\\') ++count;
  return count;
}

// `prefix`, the folder, `doubled` backslashes more, then `suffix`; empty when
// the folder can't be quoted.
CommandText BuildStringCommand(std::string_view prefix, std::string_view folder,
                               std::size_t doubled, std::string_view suffix) {
  CommandText command;
  if (!FolderCanBeQuoted(folder)) return command;
  command.Assign(prefix);
  command.Append(folder);
  for (; doubled > 0; --doubled) command.Append('\\');
  command.Append(suffix);
  return command;
}

// Runs one reg.exe add; sets `failed` when it fails.
void RunAdd(std::string_view command, bool& failed) {
  if (CommandFailed(RunCommand(command))) failed = true;
}

}  // namespace

bool FolderCanBeQuoted(std::string_view folder) {
  if (folder.empty()) return false;
  for (char c : folder) {
    if (c == '"' || c == '%' || c == '\0' || c == '?') return false;
  }
  return true;
}

CommandText BuildFolderPathCommand(std::string_view folder) {
  // reg.exe halves a run of backslashes before a quote: double the run so
  // the data ends in exactly the backslashes the folder ends in.
  return BuildStringCommand(kFolderPrefix, folder, TrailingBackslashes(folder), kFolderSuffix);
}

CommandText BuildInstallPathCommand(std::string_view folder) {
  return BuildStringCommand(kInstallPrefix, folder, 0, kInstallSuffix);
}

FolderRegistration RegisterEdition(bool& writesFailed) {
  writesFailed = false;
  FolderRegistration outcome = FolderRegistration::NotFound;
  if (!InstallFolder.Empty()) {
    // The listing is in the console's code page; a command line is read in the ANSI one.
    char ansi[kInstallFolderCapacity];
    std::size_t length = 0;
    outcome = FolderRegistration::Refused;
    if (ConsoleTextToAnsi(InstallFolder.View(), ansi, sizeof ansi, length) &&
        FolderCanBeQuoted(std::string_view(ansi, length))) {
      std::string_view folder(ansi, length);
      RunAdd(BuildFolderPathCommand(folder).View(), writesFailed);
      RunAdd(BuildInstallPathCommand(folder).View(), writesFailed);
      outcome = FolderRegistration::Written;
    }
  }
  RunAdd(kShardlineCommand, writesFailed);
  RunAdd(kVexwallCommand, writesFailed);
  return outcome;
}
