// The registration commands for any folder text, in a single-byte ANSI page
// and in each double-byte one: split as reg.exe splits its command line (in
// Unicode, where a trail byte 0x5C is no backslash), the string commands carry
// exactly the folder, and the stand-in interpreter reads them as that one
// program call. A folder that can't be quoted builds no string command.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "edition_registration.h"
#include "install_folder.h"
#include "win32.h"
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

// True when a double quote after `folder` stays a letter of its own in the
// ANSI page, as reg.exe reads it: a lead byte at the end would take it along.
bool KeepsAClosingQuote(const std::string& folder) {
  std::string quoted = folder + '"';
  std::u16string wide(quoted.size(), u'\0');
  int units = MultiByteToWideChar(CP_ACP, 0, quoted.data(), static_cast<int>(quoted.size()),
                                  wide.data(), static_cast<int>(wide.size()));
  return units > 0 && wide[static_cast<std::size_t>(units - 1)] == u'"';
}

// True when `folder` is letters of the ANSI page that read back as the same
// bytes: a byte or pair that is no letter (never in a listing reg.exe writes)
// is no letter to the stand-ins either.
bool IsLettersOfThePage(const std::string& folder) {
  std::u16string wide(folder.size(), u'\0');
  int size = static_cast<int>(folder.size());
  int units = MultiByteToWideChar(CP_ACP, 0, folder.data(), size, wide.data(), size);
  std::string back(2 * folder.size(), '\0');
  int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), units, back.data(),
                                  static_cast<int>(back.size()), nullptr, nullptr);
  return units > 0 && back.substr(0, static_cast<std::size_t>(bytes)) == folder;
}

void CheckFolder(const std::string& folder, UINT page) {
  bool quotable = !folder.empty() &&
                  folder.find_first_of(std::string("\"%?\0", 4)) == std::string::npos &&
                  KeepsAClosingQuote(folder);
  if (FolderCanBeQuoted(folder, page) != quotable) std::abort();

  std::string folderCommand(BuildFolderPathCommand(folder, page).View());
  std::string installCommand(BuildInstallPathCommand(folder, page).View());
  if (folderCommand.empty() == quotable || installCommand.empty() == quotable) std::abort();
  if (!quotable || !IsLettersOfThePage(folder)) return;
  CheckCommand(folderCommand, AddArgs("FolderPath", folder));
  CheckCommand(installCommand, AddArgs("InstallPath", folder + "\\EF95.EXE"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The folders the tool can hold: InstallFolder's capacity.
  if (size > kInstallFolderCapacity) return 0;
  std::string folder(reinterpret_cast<const char*>(data), size);
  for (const char* pages : {"1252:1252", "932:932", "936:936", "949:949", "950:950"}) {
    setenv("HANDOVER_CODE_PAGES", pages, 1);
    CheckFolder(folder, GetACP());
  }
  return 0;
}
