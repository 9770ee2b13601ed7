#include "edition_registration.h"

#include "bounded_text.h"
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

// Room for any folder InstallFolder can hold, every character a doubled
// trailing backslash, so no command is ever cut short.
constexpr std::size_t kMaxFolder = decltype(InstallFolder)::kCapacity;
using FolderCommand = BoundedText<kFolderPrefix.size() + 2 * kMaxFolder + kFolderSuffix.size()>;
using InstallCommand = BoundedText<kInstallPrefix.size() + kMaxFolder + kInstallSuffix.size()>;

std::size_t TrailingBackslashes(std::string_view folder) {
  std::size_t count = 0;
  while (count < folder.size() && folder[folder.size() - 1 - count] == '\\') ++count;
  return count;
}

}  // namespace

bool FolderCanBeQuoted(std::string_view folder) {
  return !folder.empty() && folder.find_first_of(std::string_view("\"%\0", 3)) == std::string_view::npos;
}

void RegisterEdition() {
  std::string_view folder = InstallFolder.View();
  if (FolderCanBeQuoted(folder)) {
    // reg.exe halves a run of backslashes before a quote: double the run so
    // the data ends in exactly the backslashes the folder ends in.
    FolderCommand folderCommand{kFolderPrefix};
    folderCommand.Append(folder);
    folderCommand.Append(folder.substr(folder.size() - TrailingBackslashes(folder)));
    folderCommand.Append(kFolderSuffix);
    RunCommand(folderCommand.View());

    InstallCommand installCommand{kInstallPrefix};
    installCommand.Append(folder);
    installCommand.Append(kInstallSuffix);
    RunCommand(installCommand.View());
  }
  RunCommand(kShardlineCommand);
  RunCommand(kVexwallCommand);
}
