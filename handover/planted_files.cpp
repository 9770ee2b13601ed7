#include "planted_files.h"

#include <string_view>

#include "bounded_text.h"
#include "command_runner.h"
#include "console_screen.h"
#include "console_texts.h"
#include "folder_entry.h"
#include "process_end.h"
#include "win32.h"

namespace {

constexpr std::string_view kRegistryTool = "reg.exe";

// What cmd.exe appends where PATHEXT is unset ("cmd /?", start's help).
constexpr std::string_view kDefaultExtensions = ".COM;.EXE;.BAT;.CMD";

// The names the commands open: the listing, the build file, the master, the
// live copy, and the lock file, which the pass opens itself.
constexpr const char* kPassNames[] = {"tsl_temp.txt", "_EF95.LCH", "_EF95.LCF", "EF95.LCF",
                                      "_EF95.LCK"};

// The candidate PlantedProgram looks at last: "reg.exe", an extension and a
// NUL, with room for any extension of a PATHEXT value.
char candidate[kRegistryTool.size() + 255 + 1] = "reg.exe";

// True when "reg.exe" with `extension` appended is there and no folder:
// cmd.exe would run it.
bool CandidateIsThere(std::string_view extension) {
  std::size_t length = kRegistryTool.size();
  for (char c : extension) candidate[length++] = c;
  candidate[length] = '\0';
  return FileIsThere(candidate);
}

// True when the file `name` has more than one hard link. Opened for no access
// at all, which queries it without reading it and which no other program's
// sharing refuses. One that can't be opened (a folder) counts as having one.
bool HasOtherLinks(const char* name) {
  HANDLE file = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  bool linked = GetFileInformationByHandle(file, &information) && information.nNumberOfLinks > 1;
  CloseHandle(file);
  return linked;
}

// The refusal's two lines: `first`, then "delete NAME and run handover again".
[[noreturn]] void Refuse(std::string_view first, std::string_view name) {
  ConsoleWriteLine(first);
  BoundedText<kConsoleTextWidth> line(kDeletePlantedText);
  line.Append(name);
  line.Append(kDeletePlantedEnd);
  ConsoleWriteLine(line.View());
  ExitWithCode(1);
}

// The name of a file in the current folder that cmd.exe would run for the
// command name "reg.exe": "reg.exe" itself, or it with an extension of
// PATHEXT appended (".COM;.EXE;.BAT;.CMD" where PATHEXT is unset). Empty when
// there is none; a folder of such a name is none.
std::string_view PlantedProgram() {
  BoundedText<255> variable = GetEnvironmentValue("PATHEXT");
  std::string_view extensions = variable.Empty() ? kDefaultExtensions : variable.View();
  // The extension [start, end): none at first, for the name as written, then
  // each of the list in turn.
  std::size_t start = 0;
  std::size_t end = 0;
  for (bool named = false;; named = true) {
    if (CandidateIsThere(std::string_view(extensions.data() + start, end - start))) {
      return std::string_view(candidate, kRegistryTool.size() + end - start);
    }
    if (end >= extensions.size()) return {};
    start = named ? end + 1 : 0;
    for (end = start; end < extensions.size() && extensions[end] != ';';) ++end;
  }
}

// The first of the names the pass has cmd.exe write or read that is a reparse
// point (a symbolic link, junction or mount point) or a file with more than
// one hard link: either leads its writes or reads to a file outside the
// folder. Empty when there is none.
std::string_view LinkedPassName() {
  for (const char* name : kPassNames) {
    DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    // A folder, whose links are its subfolders' "..", opens as no file: it has one.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || HasOtherLinks(name)) return name;
  }
  return {};
}

}  // namespace

void RefusePlantedFiles() {
  std::string_view program = PlantedProgram();
  if (!program.empty()) Refuse(kPlantedProgramText, program);
  std::string_view linked = LinkedPassName();
  if (!linked.empty()) Refuse(kPlantedLinkText, linked);
}
