// The stand-in interpreter's command-line parser, two ways over each input:
//  - as a line: it never fails to answer, refusals say why in one line, and
//    what it accepts holds everything the interpreter then reads from it;
//  - as the choices of a generator that writes one of the forms the tool
//    uses (guard, verb, operands or text, redirection, in varied spellings):
//    the parse must give back exactly what was generated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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

void CheckShape(std::string_view line) {
  ParseResult parsed = ParseCommandLine(line);
  if (!parsed.ok) {
    if (parsed.error.empty() || parsed.error.find_first_of("\r\n") != std::string::npos) std::abort();
    return;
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
}

// The input's bytes as a generator's choices; zeros once they run out.
class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned Next() { return at_ < size_ ? data_[at_++] : 0u; }
  unsigned Below(unsigned count) { return Next() % count; }
  char From(std::string_view alphabet) { return alphabet[Below(static_cast<unsigned>(alphabet.size()))]; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Letters from which no device name and no internal command can be spelt
// (with 'p' in front of program names), and characters names may hold.
constexpr std::string_view kNameChars = "abcdefghXYZ0123456789_-$~#{}`'";
constexpr std::string_view kEchoChars = "abXY09 .=,;:\\/!-_";
constexpr std::string_view kQuotedChars = "abXY09 &^()|<>!.\\";

std::string Blanks(Choices& choices, unsigned least) {
  return std::string(least + choices.Below(2), choices.Below(4) == 0 ? '\t' : ' ');
}

// Each letter in upper or lower case, as the interpreter takes either.
std::string AnyCase(Choices& choices, std::string_view word) {
  std::string spelt(word);
  for (char& c : spelt) {
    if (choices.Below(2) == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return spelt;
}

std::string Name(Choices& choices) {
  std::string name;
  for (unsigned n = 1 + choices.Below(8); n > 0; --n) name += choices.From(kNameChars);
  if (choices.Below(4) == 0) name += ".LCF";
  return name;
}

std::string Text(Choices& choices, std::string_view alphabet, unsigned longest) {
  std::string text;
  for (unsigned n = choices.Below(longest + 1); n > 0; --n) text += choices.From(alphabet);
  return text;
}

bool EchoStateOrHelp(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  std::size_t last = text.find_last_not_of(" \t");
  if (first == std::string::npos) return true;
  std::string trimmed = text.substr(first, last - first + 1);
  for (char& c : trimmed) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return trimmed == "on" || trimmed == "off" || trimmed.compare(0, 2, "/?") == 0;
}

// Writes the command's body (everything before the redirection) and fills
// `expected` with what it asks for.
std::string Body(Choices& choices, ParsedCommand& expected) {
  static constexpr std::string_view kVerbs[] = {"ren", "copy", "del", "start"};
  static constexpr Action kVerbActions[] = {Action::Rename, Action::Copy, Action::Delete,
                                            Action::Start};
  unsigned form = choices.Below(7);
  expected.action = form < 4 ? kVerbActions[form] : form == 4 ? Action::Echo
                              : form == 5               ? Action::EmptyLine
                                                        : Action::Program;
  if (form < 4) {
    std::string body = AnyCase(choices, kVerbs[form]);
    for (std::size_t n = OperandsOf(expected.action); n > 0; --n) {
      expected.operands.push_back(Name(choices));
      body += Blanks(choices, 1) + expected.operands.back();
    }
    return body;
  }
  if (form == 4) {
    expected.text = Text(choices, kEchoChars, 24);
    if (EchoStateOrHelp(expected.text)) expected.text = "x" + expected.text;
    return AnyCase(choices, "echo") + " " + expected.text;
  }
  if (form == 5) return AnyCase(choices, "echo.");
  std::string body = "p" + Name(choices);
  expected.operands.push_back(body);
  for (unsigned n = choices.Below(4); n > 0; --n) {
    bool quoted = choices.Below(2) == 0;
    std::string argument = quoted ? Text(choices, kQuotedChars, 12) : Name(choices);
    // A backslash before the closing quote would escape it.
    if (quoted && (argument.empty() || argument.back() == '\\')) argument += 'q';
    expected.operands.push_back(argument);
    body += Blanks(choices, 1) + (quoted ? "\"" + argument + "\"" : argument);
  }
  return body;
}

void CheckGenerated(Choices& choices) {
  ParsedCommand expected;
  std::string line = AnyCase(choices, "/c") + Blanks(choices, 1);
  if (choices.Below(3) == 0) {
    expected.guarded = true;
    expected.guardFile = Name(choices);
    line += AnyCase(choices, "if") + Blanks(choices, 1) + AnyCase(choices, "not") +
            Blanks(choices, 1) + AnyCase(choices, "exist") + Blanks(choices, 1) +
            expected.guardFile + Blanks(choices, 1);
  }
  std::string body = Body(choices, expected);
  line += body;
  unsigned redirection = choices.Below(4);
  if (redirection != 0) {
    // Blanks before the operator belong to an echo's text; "echo." takes none.
    std::string before = expected.action == Action::EmptyLine ? "" : Blanks(choices, 0);
    // A lone digit before '>' would name a handle.
    if (before.empty() && body.back() >= '0' && body.back() <= '9') before = " ";
    if (expected.action == Action::Echo) expected.text += before;
    bool append = redirection == 2 || (redirection == 3 && choices.Below(2) == 0);
    line += before + (append ? ">>" : ">") + Blanks(choices, 0);
    if (redirection == 3) {
      expected.output = Output::Discard;
      line += AnyCase(choices, "nul");
    } else {
      expected.output = append ? Output::Append : Output::Truncate;
      expected.outputFile = Name(choices);
      line += expected.outputFile;
    }
    line += choices.Below(4) == 0 ? " " : "";
  }

  ParseResult parsed = ParseCommandLine(line);
  const ParsedCommand& got = parsed.command;
  if (!parsed.ok || got.guarded != expected.guarded || got.guardFile != expected.guardFile ||
      got.action != expected.action || got.text != expected.text ||
      got.operands != expected.operands || got.output != expected.output ||
      got.outputFile != expected.outputFile) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckShape(std::string_view(reinterpret_cast<const char*>(data), size));
  Choices choices(data, size);
  CheckGenerated(choices);
  return 0;
}
