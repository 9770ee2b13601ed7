#include "pass.h"

#include "console_screen.h"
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

void ShowWaiting() { ConsoleWriteLine("Waiting for another pass in this folder to end"); }

}  // namespace

void RunPass() {
  TakeStdHandles();
  InitConsole();
  // Where the lock can't be had (a folder that can't be written) the pass runs without it.
  if (TakeFolderLock(kPassLockName, kLockWaitBound, ShowWaiting) == FolderLockResult::GaveUp) {
    ConsoleWriteLine("Another pass in this folder still holds _EF95.LCK: nothing was done");
    ExitWithCode(ERROR_LOCK_VIOLATION);
  }
  ReadInstallFolder();
  RegisterEdition();
  PrepareLauncherConfig();
  ClearScreen();
  ExitWithCode(0);
}
