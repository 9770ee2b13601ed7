#include "edition_registration.h"

#include "command_runner.h"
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

std::size_t TrailingBackslashes(std::string_view folder) {
  std::size_t count = 0;
  while (count < folder.size() && folder[folder.size() - 1 - count] == '\\') ++count;
  return count;
}

}  // namespace

bool FolderCanBeQuoted(std::string_view folder) {
  return !folder.empty() && folder.find_first_of(std::string_view("\"%\0", 3)) == std::string_view::npos;
}

std::string BuildFolderPathCommand(std::string_view folder) {
  if (!FolderCanBeQuoted(folder)) return std::string();
  // reg.exe halves a run of backslashes before a quote: double the run so
  // the data ends in exactly the backslashes the folder ends in.
  std::string command(kFolderPrefix);
  command += folder;
  command += folder.substr(folder.size() - TrailingBackslashes(folder));
  command += kFolderSuffix;
  return command;
}

std::string BuildInstallPathCommand(std::string_view folder) {
  if (!FolderCanBeQuoted(folder)) return std::string();
  std::string command(kInstallPrefix);
  command += folder;
  command += kInstallSuffix;
  return command;
}

void RegisterEdition() {
  std::string_view folder = InstallFolder.View();
  if (FolderCanBeQuoted(folder)) {
    RunCommand(BuildFolderPathCommand(folder));
    RunCommand(BuildInstallPathCommand(folder));
  }
  RunCommand(kShardlineCommand);
  RunCommand(kVexwallCommand);
}
