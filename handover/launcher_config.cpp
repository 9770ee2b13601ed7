#include "launcher_config.h"

#include <cstddef>
#include <string_view>

#include "brief_hold.h"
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
constexpr std::size_t kDeleteCommand = 5;
constexpr std::size_t kCopyCommand = 6;
constexpr const char* kLiveCopyName = "EF95.LCF";
constexpr std::size_t kStartCommand = 7;

// The 120 bytes that commands 1 to 4 write into the build file.
constexpr std::string_view kMaster =
    "RUN = . ef95.dat\r\n"
    "\r\n"
    "SKU1 = 4608  SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition\r\n"
    "SKU2 = 28160 SOFTWARE\\Kessmoor\\KNXAPI\r\n";

// True when "_EF95.LCH" is there and is not known to hold the whole master,
// flushed: renaming it would publish it. It holds less, or more, when the echo
// commands failed on a full disk; it can't be read while another program
// holds it; a flush that fails (a network share's delayed write, a quota)
// leaves its data off the disk, unless the device can't flush at all. A
// read-only one, which the commands can't have written, is checked unflushed.
bool BuildFileIsHalf() {
  DWORD attributes = GetFileAttributesA("_EF95.LCH");
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() != ERROR_FILE_NOT_FOUND;
  bool writable = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
  TextFile build;
  if (!OpenTextFile(build, BoundedText<255>("_EF95.LCH"), writable ? 'U' : 'R')) return true;
  char bytes[kMaster.size() + 1];
  std::size_t length = ReadTextBytes(build, bytes, sizeof bytes);
  bool half = std::string_view(bytes, length) != kMaster;
  if (!half && writable && !FlushTextFile(build)) {
    DWORD error = GetLastError();
    half = error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED;
  }
  CloseTextFile(build);
  return half;
}

// True when "EF95.LCF" is a folder: del would ask whether to delete the files
// in it, and wait for an answer that never comes.
bool LiveCopyIsAFolder() {
  DWORD attributes = GetFileAttributesA(kLiveCopyName);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// True unless "EF95.LCF" is known to be gone. A live copy that del could not
// remove (read-only, or held open by the launcher) would make copy ask whether
// to overwrite it, and wait for an answer that never comes. One that another
// program holds with FILE_SHARE_DELETE stays delete pending, its attributes
// refused, until that program lets go: waited for, briefly.
bool LiveCopyRemains() {
  DWORD error = ERROR_SUCCESS;
  WaitOutBriefHold([&] {
    error = GetFileAttributesA(kLiveCopyName) == INVALID_FILE_ATTRIBUTES ? GetLastError()
                                                                          : ERROR_SUCCESS;
    return error != ERROR_ACCESS_DENIED;
  });
  return error != ERROR_FILE_NOT_FOUND;
}

}  // namespace

LiveCopy PrepareLauncherConfig(bool& setupFailed) {
  LiveCopy live = LiveCopy::Replaced;
  setupFailed = false;
  for (std::size_t i = 0; i < sizeof kLauncherCommands / sizeof kLauncherCommands[0]; ++i) {
    // A half build stays "_EF95.LCH": the next pass truncates and rebuilds it.
    if (i == kRenameCommand && BuildFileIsHalf()) continue;
    if (i == kDeleteCommand && LiveCopyIsAFolder()) live = LiveCopy::FolderInTheWay;
    if (i == kCopyCommand && live == LiveCopy::Replaced && LiveCopyRemains()) live = LiveCopy::Kept;
    if ((i == kDeleteCommand || i == kCopyCommand) && live != LiveCopy::Replaced) continue;
    CommandResult result = RunCommand(kLauncherCommands[i]);
    if (i == kStartCommand) setupFailed = CommandFailed(result);
  }
  return live;
}
