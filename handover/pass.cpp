#include "pass.h"

#include "console_screen.h"
#include "console_texts.h"
#include "edition_registration.h"
#include "folder_lock.h"
#include "install_folder.h"
#include "launcher_config.h"
#include "process_end.h"
#include "std_stream.h"

namespace {

// Held from before the first command to the end: passes in one folder would
// otherwise build and read the same files at once. ExitWithCode releases it.
constexpr const char* kPassLockName = "_EF95.LCK";

// A pass waits at most a minute for another one in its folder (one whose
// command waits for input, or hangs), then ends with the Windows error of a
// refused lock, ERROR_LOCK_VIOLATION (33), having run no command.
constexpr DWORD kLockWaitBound = 60000;

// The exit code of a pass that found no folder in the listing: no Windows
// error code has this number, so no fatal report ends with it.
constexpr std::uint16_t kFolderNotFoundExit = 40;

void ShowWaiting() { ConsoleWriteLine(kWaitingText); }

// cmd.exe can't work in a network folder ("\\server\share"): it would run every
// command in the Windows folder instead, with the files written there.
bool InNetworkFolder() {
  char folder[261];
  DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
  return length >= 2 && length < sizeof folder && folder[0] == '\\' && folder[1] == '\\';
}

// After the final clear: what the pass could not do, one line each.
void ShowWhatWasLeftUndone(FolderRegistration folder, LiveCopy live) {
  if (folder == FolderRegistration::NotFound) {
    ConsoleWriteLine(kFolderNotFoundText);
  } else if (folder == FolderRegistration::Refused) {
    ConsoleWriteLine(kFolderRefusedText);
  } else if (folder == FolderRegistration::NotThere) {
    ConsoleWriteLine(kFolderNotThereText);
  }
  if (live == LiveCopy::Kept) {
    ConsoleWriteLine(kLiveCopyKeptText);
  } else if (live == LiveCopy::FolderInTheWay) {
    ConsoleWriteLine(kLiveCopyFolderText);
  }
}

}  // namespace

void RunPass() {
  TakeStdHandles();
  InitConsole();
  if (InNetworkFolder()) {
    ConsoleWriteLine(kNetworkFolderText);
    ExitWithCode(1);
  }
  // Where the lock can't be had (a folder that can't be written) the pass runs without it.
  if (TakeFolderLock(kPassLockName, kLockWaitBound, ShowWaiting) == FolderLockResult::GaveUp) {
    ConsoleWriteLine(kLockGaveUpText);
    ExitWithCode(ERROR_LOCK_VIOLATION);
  }
  ReadInstallFolder();
  FolderRegistration folder = RegisterEdition();
  LiveCopy live = PrepareLauncherConfig();
  ClearScreen();
  ShowWhatWasLeftUndone(folder, live);
  ExitWithCode(folder == FolderRegistration::NotFound ? kFolderNotFoundExit : 0);
}
