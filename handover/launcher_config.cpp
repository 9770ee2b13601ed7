#include "launcher_config.h"

#include <cstddef>
#include <iterator>
#include <string_view>

#include "brief_hold.h"
#include "command_runner.h"
#include "folder_entry.h"
#include "text_file.h"

namespace {

// Each tests for the master itself, so a half-built master never carries its name.
constexpr const char* kBuildCommands[] = {
    "/C if not exist _EF95.LCF echo RUN = . ef95.dat> _EF95.LCH",
    "/C if not exist _EF95.LCF echo.>> _EF95.LCH",
    ("/C if not exist _EF95.LCF echo SKU1 = 4608  SOFTWARE\\Kessmoor\\Emberfall Windows 95 "
     "Edition>> _EF95.LCH"),
    "/C if not exist _EF95.LCF echo SKU2 = 28160 SOFTWARE\\Kessmoor\\KNXAPI>> _EF95.LCH",
};
constexpr const char* kPublishCommand = "/C if not exist _EF95.LCF ren _EF95.LCH _EF95.LCF";
constexpr const char* kDeleteCommand = "/C del EF95.LCF";
constexpr const char* kCopyCommand = "/C copy _EF95.LCF EF95.LCF";
constexpr const char* kStartCommand = "/C start KNXSETUP.EXE";

// The names the commands work on: the build file, the master, the live copy.
constexpr const char* kLauncherNames[] = {"_EF95.LCH", "_EF95.LCF", "EF95.LCF"};
constexpr const char* kBuildName = kLauncherNames[0];
constexpr const char* kMasterName = kLauncherNames[1];
constexpr const char* kLiveCopyName = kLauncherNames[2];

// The 120 bytes that the build commands write into the build file.
constexpr std::string_view kMaster =
    "RUN = . ef95.dat\r\n"
    "\r\n"
    "SKU1 = 4608  SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition\r\n"
    "SKU2 = 28160 SOFTWARE\\Kessmoor\\KNXAPI\r\n";

// True when "_EF95.LCH" is there and is not known to hold the whole master,
// flushed: renaming it would publish it. It holds less, or more, when the echo
// commands failed on a full disk; it can't be read while another program
// holds it, or where a read fails; a flush that fails (a network share's
// delayed write, a quota) leaves its data off the disk, unless the device
// can't flush at all. A read-only one, which the commands can't have written,
// is checked unflushed.
bool BuildFileIsHalf() {
  DWORD attributes = GetFileAttributesA(kBuildName);
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() != ERROR_FILE_NOT_FOUND;
  bool writable = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
  TextFile build;
  if (!OpenTextFile(build, BoundedText<255>(kBuildName), writable ? 'U' : 'R')) return true;
  char bytes[kMaster.size() + 1];
  std::size_t length = 0;
  bool half = !ReadTextBytes(build, bytes, sizeof bytes, length) ||
              std::string_view(bytes, length) != kMaster;
  if (!half && writable && !FlushTextFile(build)) {
    DWORD error = GetLastError();
    half = error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED;
  }
  CloseTextFile(build);
  return half;
}

// The first launcher name that a folder has, or null. del of a folder would
// ask whether to delete the files in it and wait for an answer that never
// comes; copy of one appends its files into the live copy; a build file or
// master that is a folder leaves nothing to copy. Beside a master file the
// build commands did nothing, so a build file that is a folder counts only
// without one.
const char* LauncherNameOfAFolder() {
  for (std::size_t i = FileIsThere(kMasterName) ? 1 : 0; i < std::size(kLauncherNames); ++i) {
    if (IsFolder(kLauncherNames[i])) return kLauncherNames[i];
  }
  return nullptr;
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

// Deletes the live copy and copies the master onto its name, unless a folder
// has a launcher name or the live copy outlasts del: then it stays as it was.
LiveCopy ReplaceLiveCopy(const char*& folder) {
  folder = LauncherNameOfAFolder();
  if (folder != nullptr) return LiveCopy::FolderInTheWay;
  RunCommand(kDeleteCommand);
  if (LiveCopyRemains()) return LiveCopy::Kept;
  RunCommand(kCopyCommand);
  return LiveCopy::Replaced;
}

}  // namespace

LauncherOutcome PrepareLauncherConfig() {
  LauncherOutcome outcome = {};
  for (const char* command : kBuildCommands) RunCommand(command);
  // A half build stays "_EF95.LCH": the next pass truncates and rebuilds it.
  if (!BuildFileIsHalf()) RunCommand(kPublishCommand);
  outcome.live = ReplaceLiveCopy(outcome.folder);
  outcome.setupFailed = CommandFailed(RunCommand(kStartCommand));
  return outcome;
}
