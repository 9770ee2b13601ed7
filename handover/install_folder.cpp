#include "install_folder.h"

#include <string_view>

#include "brief_hold.h"
#include "command_runner.h"
#include "console_screen.h"
#include "console_texts.h"
#include "process_end.h"
#include "text_file.h"

BoundedText<kInstallFolderCapacity> InstallFolder;
bool InstallFolderCut = false;
BoundedText<200> QueryLines[kQueryLineSlots];
std::int32_t QueryLineCount = 0;

namespace {

constexpr std::string_view kQueryCommand =
    "/C reg.exe query \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quelbrook Media\\QM Games\\"
    "Ironholder Warfare The Silver Ledger\" /v ef_folder >tsl_temp.txt";
constexpr std::string_view kDeleteCommand = "/C del tsl_temp.txt >nul";
constexpr const char* kListingName = "tsl_temp.txt";

// The listing's value line, and the column where the value's data begins.
constexpr std::int32_t kFolderLine = 5;
constexpr std::size_t kFolderColumn = 22;

TextFile queryFile;

// The attributes that keep the query's redirection from replacing a leftover
// "tsl_temp.txt", so that what it holds would be an earlier pass's listing:
// read-only, and hidden or system, which CreateFile's CREATE_ALWAYS refuses
// too. A file that can't be opened for writing otherwise (another user's)
// counts as read-only. 0 when there is none, or it is a folder, which holds
// no listing at all. `held` is set when another program holds it without
// write sharing past a brief hold, which the redirection can't open either.
DWORD ListingBlockers(bool& held) {
  held = false;
  DWORD attributes = GetFileAttributesA(kListingName);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return 0;
  }
  DWORD blockers =
      attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  if (blockers != 0) return blockers;
  DWORD error = ERROR_SUCCESS;
  WaitOutBriefHold([&] {
    HANDLE file = CreateFileA(kListingName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return error != ERROR_SHARING_VIOLATION;
  });
  held = error == ERROR_SHARING_VIOLATION;
  return error == ERROR_ACCESS_DENIED ? FILE_ATTRIBUTE_READONLY : 0;
}

// "(or clear its read-only, hidden and system attributes) and run handover
// again", naming those of `blockers`.
BoundedText<kConsoleTextWidth> ClearAttributesLine(DWORD blockers) {
  constexpr DWORD kBits[] = {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN,
                             FILE_ATTRIBUTE_SYSTEM};
  constexpr std::string_view kNames[] = {kReadOnlyName, kHiddenName, kSystemName};
  int total = 0;
  for (DWORD bit : kBits) total += (blockers & bit) != 0 ? 1 : 0;
  BoundedText<kConsoleTextWidth> line(kClearAttributesText);
  int named = 0;
  for (int i = 0; i < 3; ++i) {
    if ((blockers & kBits[i]) == 0) continue;
    if (named > 0) line.Append(named + 1 == total ? kLastNameSeparator : kNameSeparator);
    line.Append(kNames[i]);
    ++named;
  }
  line.Append(total > 1 ? kAttributesWord : kAttributeWord);
  line.Append(kClearAttributesEnd);
  return line;
}

// Why the listing could not be opened, from the query's start and the open's error.
BoundedText<255> OpenFailureCause(const CommandResult& query, std::uint16_t openError) {
  BoundedText<255> cause;
  if (query.startError != 0 && GetEnvironmentValue("COMSPEC").Empty()) {
    cause.Assign(kComspecNotSetText);
  } else if (query.startError != 0) {
    cause.Assign(kInterpreterNotStartedText);
    AppendDecimal(cause, query.startError);
  } else {
    cause.Assign(kListingNotOpenedText);
    AppendDecimal(cause, openError);
  }
  return cause;
}

}  // namespace

bool ReadQueryFile(const BoundedText<255>& name) {
  if (!OpenTextFile(queryFile, name, 'R')) return false;
  for (BoundedText<200>& slot : QueryLines) slot.Clear();
  QueryLineCount = 0;
  InstallFolderCut = false;
  do {
    QueryLines[QueryLineCount++] = ReadTextLine<200>(queryFile);
    if (QueryLineCount == kFolderLine) InstallFolderCut = queryFile.lineCut;
  } while (QueryLineCount < kQueryLineSlots && !AtTextEnd(queryFile));
  CloseTextFile(queryFile);

  std::string_view line = QueryLines[kFolderLine - 1].View();
  InstallFolder.Clear();
  for (std::size_t column = kFolderColumn; column <= line.size(); ++column) {
    InstallFolder.Append(line[column - 1]);
  }
  return true;
}

void ReadInstallFolder() {
  bool held = false;
  DWORD blockers = ListingBlockers(held);
  if (held) {
    ConsoleWriteLine(kHeldListingText);
    ExitWithCode(1);
  }
  if (blockers != 0) {
    ConsoleWriteLine(kLeftoverListingText);
    ConsoleWriteLine(ClearAttributesLine(blockers).View());
    ExitWithCode(1);
  }
  CommandResult query = RunCommand(kQueryCommand);
  ClearScreen();
  BoundedText<12> fileName(kListingName);
  if (!ReadQueryFile(BoundedText<255>(fileName.View()))) {
    BoundedText<255> message("Error opening file ");
    message.Append(fileName.View());
    ConsoleWriteLine(message.View());
    ConsoleWriteLine(OpenFailureCause(query, queryFile.openError).View());
    ExitWithCode(1);
  }
  RunCommand(kDeleteCommand);
}
