#include "pass.h"

#include "console_screen.h"
#include "command_runner.h"
#include "console_texts.h"
#include "current_folder.h"
#include "edition_registration.h"
#include "folder_entry.h"
#include "folder_lock.h"
#include "install_folder.h"
#include "launcher_config.h"
#include "planted_files.h"
#include "process_end.h"
#include "std_stream.h"

namespace {

// Held from before the first command to the end: passes in one folder would
// otherwise build and read the same files at once. ExitWithCode releases it.
constexpr const char* kPassLockName = "_EF95.LCK";

// A pass waits at most a minute for another one in its folder (one whose
// command waits for input, or hangs), then ends with the Windows error of a
// refused lock, ERROR_LOCK_VIOLATION (33), having run no command. Only the
// Linux build's tests may shorten it (PassLockBound).
constexpr DWORD kLockWaitBound = 60000;

// The exit code of a pass that found no folder in the listing: no Windows
// error code has this number, so no fatal report ends with it.
constexpr std::uint16_t kFolderNotFoundExit = 40;

void ShowWaiting() { ConsoleWriteLine(kWaitingText); }

// After the final clear: what the pass could not do, one line each, in the
// order of the pass. The launcher files are judged by what is there, as del
// and ren end with exit code 0 when they fail.
void ShowWhatWasLeftUndone(FolderRegistration folder, bool valuesFailed,
                           const LauncherOutcome& launcher) {
  if (folder == FolderRegistration::NotFound) {
    ConsoleWriteLine(kFolderNotFoundText);
  } else if (folder == FolderRegistration::Refused) {
    ConsoleWriteLine(kFolderRefusedText);
  } else if (folder == FolderRegistration::Cut) {
    ConsoleWriteLine(kFolderCutText);
  } else if (folder == FolderRegistration::NotThere) {
    ConsoleWriteLine(kFolderNotThereText);
  }
  if (valuesFailed) ConsoleWriteLine(kValuesNotWrittenText);
  if (!FileIsThere("_EF95.LCF")) ConsoleWriteLine(kMasterNotMadeText);
  if (launcher.live == LiveCopy::Kept) {
    ConsoleWriteLine(kLiveCopyKeptText);
  } else if (launcher.live == LiveCopy::FolderInTheWay) {
    BoundedText<kConsoleTextWidth> line(kLiveCopyFolderText);
    line.Append(launcher.folder);
    ConsoleWriteLine(line.View());
  } else if (!FileIsThere("EF95.LCF")) {
    ConsoleWriteLine(kLiveCopyNotMadeText);
  }
  if (launcher.setupFailed) ConsoleWriteLine(kSetupNotStartedText);
}

}  // namespace

void RunPass() {
  TakeStdHandles();
  InitConsole();
  // cmd.exe can't work in a network folder (it would run every command in the
  // Windows folder instead, writing the files there), nor under a device path.
  std::string_view refusal = CurrentFolderRefusal();
  if (!refusal.empty()) {
    ConsoleWriteLine(refusal);
    ExitWithCode(1);
  }
  // Before the lock, so that its open of _EF95.LCK follows no link; again once
  // it is held, nearest the commands, for what was planted while the pass
  // waited. What is planted after the second check goes unseen, as cmd.exe
  // opens the names and looks for reg.exe itself: the rest of the pass, about
  // a second under Wine; for reg.exe, only where cmd.exe (before Vista)
  // ignores the setting below.
  RefusePlantedFiles();
  // Where the lock can't be had (a folder that can't be written) the pass runs without it.
  if (TakeFolderLock(kPassLockName, PassLockBound(kLockWaitBound), ShowWaiting) == FolderLockResult::GaveUp) {
    ConsoleWriteLine(kLockGaveUpText);
    ExitWithCode(ERROR_LOCK_VIOLATION);
  }
  RefusePlantedFiles();
  // cmd.exe of Vista and later then looks for reg.exe on PATH alone; start
  // needs the current folder again for KNXSETUP.EXE.
  SearchPathOnly(true);
  ReadInstallFolder();
  bool valuesFailed = false;
  FolderRegistration folder = RegisterEdition(valuesFailed);
  SearchPathOnly(false);
  LauncherOutcome launcher = PrepareLauncherConfig();
  ClearScreen();
  ShowWhatWasLeftUndone(folder, valuesFailed, launcher);
  ExitWithCode(folder == FolderRegistration::NotFound ? kFolderNotFoundExit : 0);
}
