#include "command_line.h"

#include <cctype>

#include "ascii_case.h"
#include "name_rules.h"
#include "windows_args.h"

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::size_t kNone = std::string_view::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view text) {
  std::size_t at = text.find_first_not_of(kBlanks);
  return at == kNone ? std::string_view() : text.substr(at);
}

std::string_view TrimRight(std::string_view text) {
  std::size_t at = text.find_last_not_of(kBlanks);
  return at == kNone ? std::string_view() : text.substr(0, at + 1);
}

// Takes the next blank-delimited word off the front of `rest`; empty at its end.
std::string_view TakeWord(std::string_view& rest) {
  rest = TrimLeft(rest);
  std::size_t end = rest.find_first_of(kBlanks);
  if (end == kNone) end = rest.size();
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

// Finds the first '>' outside double quotes and refuses the characters to which the
// interpreter would give a meaning this one lacks. Quotes toggle at every '"', as
// the interpreter sees them, whatever backslashes stand before them.
bool ScanCharacters(std::string_view body, std::size_t& operatorAt, std::string& error) {
  operatorAt = kNone;
  bool quoted = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (static_cast<unsigned char>(c) < 32 && c != '\t') {
      error = "control characters are not supported";
      return false;
    }
    if (c == '%') {
      error = "'%' is not supported";
      return false;
    }
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '>' && operatorAt == kNone) operatorAt = i;
    if (std::string_view("&|<^()").find(c) != kNone) {
      error = std::string("'") + c + "' outside double quotes is not supported";
      return false;
    }
  }
  return true;
}

// Reads the redirection that starts at the operator `body[at]`: ">" or ">>", blanks,
// one name, and nothing after it but blanks.
bool ParseRedirection(std::string_view body, std::size_t at, ParsedCommand& command,
                      std::string& error) {
  bool digitBefore = at > 0 && std::isdigit(static_cast<unsigned char>(body[at - 1]));
  if (digitBefore && (at == 1 || IsBlank(body[at - 2]))) {
    error = "a lone digit before '>' names a handle, which is not supported";
    return false;
  }
  std::string_view rest = body.substr(at + 1);
  bool append = !rest.empty() && rest[0] == '>';
  if (append) rest.remove_prefix(1);
  std::string_view target = TakeWord(rest);
  if (!TrimLeft(rest).empty()) {
    error = "unexpected text after the redirection: " + std::string(TrimLeft(rest));
    return false;
  }
  if (EqualsIgnoreCase(target, "nul")) {
    command.output = Output::Discard;
    return true;
  }
  if (const char* problem = NameProblem(target)) {
    error = "redirection target '" + std::string(target) + "': " + problem;
    return false;
  }
  command.output = append ? Output::Append : Output::Truncate;
  command.outputFile = std::string(target);
  return true;
}

// Takes "if not exist FILE " off the front of `body`, when it is there, as the guard.
bool ParseGuard(std::string_view& body, ParsedCommand& command, std::string& error) {
  std::string_view rest = body;
  if (!EqualsIgnoreCase(TakeWord(rest), "if")) return true;
  if (!EqualsIgnoreCase(TakeWord(rest), "not") || !EqualsIgnoreCase(TakeWord(rest), "exist")) {
    error = "only 'if not exist FILE command' is supported";
    return false;
  }
  std::string_view file = TakeWord(rest);
  if (const char* problem = NameProblem(file)) {
    error = "if not exist '" + std::string(file) + "': " + problem;
    return false;
  }
  rest = TrimLeft(rest);
  if (rest.empty()) {
    error = "'if not exist " + std::string(file) + "' has no command";
    return false;
  }
  command.guarded = true;
  command.guardFile = std::string(file);
  body = rest;
  return true;
}

// "echo" then one blank and the text as typed; the forms that print the echo state
// or the help instead of the text are refused.
bool ParseEcho(std::string_view afterWord, ParsedCommand& command, std::string& error) {
  std::string_view text = afterWord.empty() || afterWord[0] != ' ' ? std::string_view()
                                                                    : afterWord.substr(1);
  std::string_view trimmed = TrimRight(TrimLeft(text));
  if (trimmed.empty() || EqualsIgnoreCase(trimmed, "on") || EqualsIgnoreCase(trimmed, "off") ||
      trimmed.substr(0, 2) == "/?") {
    error = "'echo' needs one blank and a text other than on, off or /?";
    return false;
  }
  command.action = Action::Echo;
  command.text = std::string(text);
  return true;
}

// The names after ren, del, copy or start: exactly `count` plain names.
bool ParseOperands(std::string_view word, std::string_view rest, std::size_t count,
                   ParsedCommand& command, std::string& error) {
  for (std::string_view name = TakeWord(rest); !name.empty(); name = TakeWord(rest)) {
    if (const char* problem = NameProblem(name)) {
      error = std::string(word) + " '" + std::string(name) + "': " + problem;
      return false;
    }
    command.operands.emplace_back(name);
  }
  if (command.operands.size() != count) {
    error = std::string(word) + (count == 1 ? " takes one name" : " takes two names");
    return false;
  }
  return true;
}

struct OperandCommand {
  std::string_view word;
  Action action;
  std::size_t count;
};

constexpr OperandCommand kOperandCommands[] = {
    {"ren", Action::Rename, 2},
    {"del", Action::Delete, 1},
    {"copy", Action::Copy, 2},
    {"start", Action::Start, 1},
};

// One command of the interpreter's own, `word` being its first word and `rest` what follows.
bool ParseInternal(std::string_view word, std::string_view body, std::string_view rest,
                   ParsedCommand& command, std::string& error) {
  if (EqualsIgnoreCase(word, "echo.") && body.size() == word.size()) {
    command.action = Action::EmptyLine;
    return true;
  }
  if (EqualsIgnoreCase(word, "echo")) return ParseEcho(body.substr(word.size()), command, error);
  for (const OperandCommand& entry : kOperandCommands) {
    if (!EqualsIgnoreCase(word, entry.word)) continue;
    command.action = entry.action;
    return ParseOperands(word, rest, entry.count, command, error);
  }
  error = "unsupported command: " + std::string(body);
  return false;
}

// The guarded or plain command: one of the interpreter's own or an outside program.
bool ParseAction(std::string_view body, ParsedCommand& command, std::string& error) {
  std::string_view rest = body;
  std::string_view word = TakeWord(rest);
  // The interpreter reads its own command names up to these characters ("echo.", "del/q").
  std::string_view name = word.substr(0, word.find_first_of("./\\:+()[],;="));
  if (IsInternalCommand(name)) return ParseInternal(word, body, rest, command, error);
  if (const char* problem = NameProblem(word)) {
    error = "program '" + std::string(word) + "': " + problem;
    return false;
  }
  if (word[0] == '@') {
    error = "'@' before a command is not supported";
    return false;
  }
  command.action = Action::Program;
  command.operands = SplitWindowsArgs(body);
  return true;
}

}  // namespace

ParseResult ParseCommandLine(std::string_view line) {
  ParseResult result;
  ParsedCommand& command = result.command;
  std::string& error = result.error;
  if (line.size() < 2 || line[0] != '/' || (line[1] != 'C' && line[1] != 'c') ||
      (line.size() > 2 && !IsBlank(line[2]))) {
    error = "the command line must be /C and one command";
    return result;
  }
  std::string_view body = TrimLeft(line.substr(2));
  std::size_t operatorAt = kNone;
  if (!ScanCharacters(body, operatorAt, error)) return result;
  if (operatorAt != kNone) {
    if (!ParseRedirection(body, operatorAt, command, error)) return result;
    body = body.substr(0, operatorAt);
  }
  if (TrimLeft(body).empty()) {
    error = "no command after /C";
    return result;
  }
  if (body[0] == '"') {
    error = "a command that begins with a double quote is not supported";
    return result;
  }
  if (!ParseGuard(body, command, error) || !ParseAction(body, command, error)) return result;
  result.ok = true;
  return result;
}
