#include "launcher_config.h"

#include "command_runner.h"

namespace {

// Commands 1 to 5 each test for the master themselves, so a half-built master
// never carries its name; 6 to 8 run on every pass.
constexpr const char* kLauncherCommands[] = {
    "/C if not exist _EF95.LCF echo RUN = . ef95.dat> _EF95.LCH",
    "/C if not exist _EF95.LCF echo.>> _EF95.LCH",
    ("/C if not exist _EF95.LCF echo SKU1 = 4608  SOFTWARE\\Kessmoor\\Emberfall Windows 95 "
     "Edition>> _EF95.LCH"),
    "/C if not exist _EF95.LCF echo SKU2 = 28160 SOFTWARE\\Kessmoor\\KNXAPI>> _EF95.LCH",
    "/C if not exist _EF95.LCF ren _EF95.LCH _EF95.LCF",
    "/C del EF95.LCF",
    "/C copy _EF95.LCF EF95.LCF",
    "/C start KNXSETUP.EXE",
};

}  // namespace

void PrepareLauncherConfig() {
  for (const char* command : kLauncherCommands) RunCommand(command);
}
