#include "pass.h"

#include "launcher_config.h"
#include "process_end.h"
#include "std_stream.h"

void RunPass() {
  TakeStdHandles();
  PrepareLauncherConfig();
  ExitWithCode(0);
}
