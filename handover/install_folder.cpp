#include "install_folder.h"

#include <string_view>

#include "command_runner.h"
#include "console_screen.h"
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

// The listing's value line, and the column where the value's data begins.
constexpr std::int32_t kFolderLine = 5;
constexpr std::size_t kFolderColumn = 22;

TextFile queryFile;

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
  RunCommand(kQueryCommand);
  ClearScreen();
  BoundedText<12> fileName("tsl_temp.txt");
  if (!ReadQueryFile(BoundedText<255>(fileName.View()))) {
    BoundedText<255> message("Error opening file ");
    message.Append(fileName.View());
    ConsoleWriteLine(message.View());
    ExitWithCode(1);
  }
  RunCommand(kDeleteCommand);
}
