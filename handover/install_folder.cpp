#include "install_folder.h"

#include <string_view>

#include "command_runner.h"
#include "console_screen.h"
#include "console_texts.h"
#include "process_end.h"
#include "text_file.h"

BoundedText<kInstallFolderCapacity> InstallFolder;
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

// True when a "tsl_temp.txt" is there that can't be opened for writing (it is
// read-only, say): the query's redirection could not replace it either, and
// what it holds would be an earlier pass's listing. A folder of that name
// holds no listing at all.
bool ListingCannotBeReplaced() {
  DWORD attributes = GetFileAttributesA(kListingName);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  HANDLE file = CreateFileA(kListingName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED;
  CloseHandle(file);
  return false;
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
  do {
    QueryLines[QueryLineCount++] = ReadTextLine<200>(queryFile);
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
  if (ListingCannotBeReplaced()) {
    ConsoleWriteLine(kLeftoverListingText);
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
