// The stand-in interpreter's command-line parser over arbitrary lines: it
// never fails to answer, refusals say why in one line, and what it accepts
// holds everything the interpreter then reads from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "command_line.h"

namespace {

std::size_t OperandsOf(Action action) {
  switch (action) {
    case Action::Rename:
    case Action::Copy: return 2;
    case Action::Delete:
    case Action::Start: return 1;
    case Action::Echo:
    case Action::EmptyLine:
    case Action::Program: return 0;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  ParseResult parsed = ParseCommandLine(line);
  if (!parsed.ok) {
    if (parsed.error.empty() || parsed.error.find_first_of("\r\n") != std::string::npos) std::abort();
    return 0;
  }
  const ParsedCommand& command = parsed.command;
  if (command.guarded && command.guardFile.empty()) std::abort();
  bool toFile = command.output == Output::Truncate || command.output == Output::Append;
  if (toFile == command.outputFile.empty()) std::abort();
  if (command.action == Action::Program) {
    if (command.operands.empty() || command.operands[0].empty()) std::abort();
  } else if (command.operands.size() != OperandsOf(command.action)) {
    std::abort();
  }
  return 0;
}
