#include "edition_registration.h"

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

}  // namespace

bool FolderCanBeQuoted(std::string_view folder) {
  if (folder.empty()) return false;
  for (char c : folder) {
    if (c == '"' || c == '%' || c == '\0') return false;
  }
  return true;
}

CommandText BuildFolderPathCommand(std::string_view folder) {
  CommandText command;
  if (!FolderCanBeQuoted(folder)) return command;
  // reg.exe halves a run of backslashes before a quote: double the run so
  // the data ends in exactly the backslashes the folder ends in.
  command.Assign(kFolderPrefix);
  command.Append(folder);
  for (std::size_t i = TrailingBackslashes(folder); i > 0; --i) command.Append('\\');
  command.Append(kFolderSuffix);
  return command;
}

CommandText BuildInstallPathCommand(std::string_view folder) {
  CommandText command;
  if (!FolderCanBeQuoted(folder)) return command;
  command.Assign(kInstallPrefix);
  command.Append(folder);
  command.Append(kInstallSuffix);
  return command;
}

void RegisterEdition() {
  std::string_view folder = InstallFolder.View();
  if (FolderCanBeQuoted(folder)) {
    RunCommand(BuildFolderPathCommand(folder).View());
    RunCommand(BuildInstallPathCommand(folder).View());
  }
  RunCommand(kShardlineCommand);
  RunCommand(kVexwallCommand);
}
