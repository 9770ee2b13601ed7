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

}  // namespace

void RunPass() {
  TakeStdHandles();
  InitConsole();
  // Where the lock can't be had (a folder that can't be written) the pass runs without it.
  TakeFolderLock(kPassLockName);
  ReadInstallFolder();
  RegisterEdition();
  PrepareLauncherConfig();
  ClearScreen();
  ExitWithCode(0);
}
