// The registration commands for any folder text: split as reg.exe splits its
// command line, the string commands carry exactly the folder, and the stand-in
// interpreter reads them as that one program call. A folder that can't be
// quoted builds no string command.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "edition_registration.h"
#include "install_folder.h"
#include "windows_args.h"

namespace {

const std::string kKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition";

std::vector<std::string> AddArgs(const std::string& value, const std::string& data) {
  return {"reg.exe", "add", kKey, "/v", value, "/t", "REG_SZ", "/d", data, "/f"};
}

// The command splits into `expected` after its "/C ", and the stand-in
// interpreter either runs it as that program call or refuses it (it takes no
// control characters) without running anything else.
void CheckCommand(const std::string& command, const std::vector<std::string>& expected) {
  if (command.compare(0, 3, "/C ") != 0) std::abort();
  if (SplitWindowsArgs(std::string_view(command).substr(3)) != expected) std::abort();
  ParseResult parsed = ParseCommandLine(command);
  if (!parsed.ok) return;
  const ParsedCommand& call = parsed.command;
  if (call.guarded || call.action != Action::Program || call.output != Output::Inherit ||
      call.operands != expected) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The folders the tool can hold: InstallFolder's capacity.
  if (size > kInstallFolderCapacity) return 0;
  std::string folder(reinterpret_cast<const char*>(data), size);
  bool quotable = !folder.empty() && folder.find_first_of(std::string("\"%?\0", 4)) == std::string::npos;
  if (FolderCanBeQuoted(folder) != quotable) std::abort();

  std::string folderCommand(BuildFolderPathCommand(folder).View());
  std::string installCommand(BuildInstallPathCommand(folder).View());
  if (!quotable) {
    if (!folderCommand.empty() || !installCommand.empty()) std::abort();
    return 0;
  }
  CheckCommand(folderCommand, AddArgs("FolderPath", folder));
  CheckCommand(installCommand, AddArgs("InstallPath", folder + "\\EF95.EXE"));
  return 0;
}
