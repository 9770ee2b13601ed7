// The stand-in command interpreter: runs the one command after "/C" in the
// current folder and ends with that command's exit code.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "command_line.h"
#include "file_commands.h"
#include "programs.h"
#include "redirection.h"
#include "report.h"

namespace {

// The command line as the interpreter received it: the words after its name, one blank apart.
std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

int RunAction(const ParsedCommand& command, const std::string& program) {
  const std::vector<std::string>& names = command.operands;
  switch (command.action) {
    case Action::Echo: return RunEcho(command.text);
    case Action::EmptyLine: return RunEcho(std::string());
    case Action::Rename: return RunRename(names[0], names[1]);
    case Action::Delete: return RunDelete(names[0]);
    case Action::Copy: return RunCopy(names[0], names[1]);
    case Action::Start: return StartProgram(program, names[0]);
    case Action::Program: return RunProgram(program, names);
  }
  return Fail("unknown action");
}

// The guard, then the program lookup, so that neither a false guard nor a missing
// program opens the redirection's target.
int RunParsed(const ParsedCommand& command) {
  struct stat info {};
  if (command.guarded) {
    if (lstat(command.guardFile.c_str(), &info) == 0) return 0;
    if (errno != ENOENT) return FailWithErrno("if not exist: cannot check " + command.guardFile);
  }
  std::string program;
  if (command.action == Action::Start || command.action == Action::Program) {
    program = FindProgram(command.operands[0]);
    if (program.empty()) return Fail("program not found: " + command.operands[0]);
  }
  if (!RedirectOutput(command)) return 1;
  return RunAction(command, program);
}

}  // namespace

int main(int argc, char** argv) {
  ParseResult parsed = ParseCommandLine(JoinArguments(argc, argv));
  if (!parsed.ok) return Fail(parsed.error);
  return RunParsed(parsed.command);
}
