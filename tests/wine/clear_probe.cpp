// Takes hold of the console and clears it as the tool does, so that a trace
// of its console calls shows which way of clearing ran; then prints what
// GetVersionExA reports and the buffer's size ("platform P version M.N buffer WxH").
#include <cstdio>

#include "console_screen.h"
#include "std_stream.h"
#include "win32.h"

int main() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return 2;
  TakeStdHandles();
  InitConsole();
  ClearScreen();
  std::printf("platform %lu version %lu.%lu buffer %ldx%ld\n", version.dwPlatformId,
              version.dwMajorVersion, version.dwMinorVersion,
              static_cast<long>(ConsoleState.screenWidth), static_cast<long>(ConsoleState.screenHeight));
  return 0;
}
