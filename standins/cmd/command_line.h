// One interpreter command line taken apart into what it asks for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class Action { Echo, EmptyLine, Rename, Delete, Copy, Start, Program };
enum class Output { Inherit, Truncate, Append, Discard };

struct ParsedCommand {
  bool guarded = false;               // "if not exist guardFile" comes first
  std::string guardFile;
  Action action = Action::Echo;
  std::string text;                   // Echo: the text to write, without its line end
  std::vector<std::string> operands;  // ren/del/copy/start names; Program: its arguments
  Output output = Output::Inherit;
  std::string outputFile;             // the target of Truncate and Append
};

struct ParseResult {
  bool ok = false;
  std::string error;  // when not ok: one line saying what is wrong
  ParsedCommand command;
};

// Parses "/C command [redirection]" without touching the system. Every form the
// interpreter does not support comes back as an error, never as a guess.
ParseResult ParseCommandLine(std::string_view line);
