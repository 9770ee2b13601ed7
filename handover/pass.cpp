#include "pass.h"

#include "console_screen.h"
#include "launcher_config.h"
#include "process_end.h"
#include "std_stream.h"

void RunPass() {
  TakeStdHandles();
  InitConsole();
  PrepareLauncherConfig();
  ClearScreen();
  ExitWithCode(0);
}
