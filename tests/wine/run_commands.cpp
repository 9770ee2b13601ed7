// Runs each line of a file as one command text through the tool's own runner
// (COMSPEC, "- " before the text), one after another, in the current folder.
//   run_commands COMMANDS-FILE [FOLDER-AHEAD-ON-PATH]
#include <windows.h>

#include <fstream>
#include <string>

#include "command_runner.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (argc > 2) {
    char path[32768] = {};
    GetEnvironmentVariableA("PATH", path, sizeof path);
    SetEnvironmentVariableA("PATH", (std::string(argv[2]) + ";" + path).c_str());
  }
  std::ifstream commands(argv[1], std::ios::binary);
  if (!commands) return 2;
  for (std::string line; std::getline(commands, line);) {
    if (RunCommand(line).startError != 0) return 1;
  }
  return 0;
}
