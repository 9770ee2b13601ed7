#include "launcher_config.h"

#include <cstddef>
#include <string_view>

#include "command_runner.h"
#include "text_file.h"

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
constexpr std::size_t kRenameCommand = 4;
constexpr std::size_t kCopyCommand = 6;
constexpr std::size_t kStartCommand = 7;

// The 120 bytes that commands 1 to 4 write into the build file.
constexpr std::string_view kMaster =
    "RUN = . ef95.dat\r\n"
    "\r\n"
    "SKU1 = 4608  SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition\r\n"
    "SKU2 = 28160 SOFTWARE\\Kessmoor\\KNXAPI\r\n";

// True when "_EF95.LCH" is there and holds anything but the whole master, as
// when the echo commands failed on a full disk: renaming it would publish it.
// A whole one is flushed, so that its data is on the disk before its new name
// is (a failed flush is no sign of wrong data: the rename goes ahead).
bool BuildFileIsHalf() {
  TextFile build;
  BoundedText<255> name("_EF95.LCH");
  // Flushing needs write access; a file that refuses it is still checked.
  bool writable = OpenTextFile(build, name, 'U');
  if (!writable && !OpenTextFile(build, name, 'R')) return false;
  char bytes[kMaster.size() + 1];
  std::size_t length = ReadTextBytes(build, bytes, sizeof bytes);
  bool half = std::string_view(bytes, length) != kMaster;
  if (!half && writable) FlushTextFile(build);
  CloseTextFile(build);
  return half;
}

// True unless "EF95.LCF" is known to be gone. A live copy that del could not
// remove (read-only, or held open by the launcher) would make copy ask whether
// to overwrite it, and wait for an answer that never comes.
bool LiveCopyRemains() {
  if (GetFileAttributesA("EF95.LCF") != INVALID_FILE_ATTRIBUTES) return true;
  return GetLastError() != ERROR_FILE_NOT_FOUND;
}

}  // namespace

bool PrepareLauncherConfig(bool& setupFailed) {
  bool copied = true;
  setupFailed = false;
  for (std::size_t i = 0; i < sizeof kLauncherCommands / sizeof kLauncherCommands[0]; ++i) {
    // A half build stays "_EF95.LCH": the next pass truncates and rebuilds it.
    if (i == kRenameCommand && BuildFileIsHalf()) continue;
    if (i == kCopyCommand && LiveCopyRemains()) {
      copied = false;
      continue;
    }
    CommandResult result = RunCommand(kLauncherCommands[i]);
    if (i == kStartCommand) setupFailed = CommandFailed(result);
  }
  return copied;
}
