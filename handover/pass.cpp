#include "pass.h"

#include "console_screen.h"
#include "edition_registration.h"
#include "install_folder.h"
#include "launcher_config.h"
#include "process_end.h"
#include "std_stream.h"

void RunPass() {
  TakeStdHandles();
  InitConsole();
  ReadInstallFolder();
  RegisterEdition();
  PrepareLauncherConfig();
  ClearScreen();
  ExitWithCode(0);
}
