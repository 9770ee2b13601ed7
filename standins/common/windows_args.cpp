#include "windows_args.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitWindowsArgs(std::string_view line) {
  std::vector<std::string> args;
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  std::size_t at = 0;
  while (at < line.size()) {
    char c = line[at];
    if (IsSeparator(c) && !quoted) {
      if (inArgument) args.push_back(current);
      current.clear();
      inArgument = false;
      ++at;
      continue;
    }
    inArgument = true;
    if (c == '\\') {
      std::size_t run = line.find_first_not_of('\\', at);
      if (run == std::string_view::npos) run = line.size();
      std::size_t count = run - at;
      bool beforeQuote = run < line.size() && line[run] == '"';
      current.append(beforeQuote ? count / 2 : count, '\\');
      at = run;
      if (beforeQuote && count % 2 == 1) {
        current += '"';
        ++at;
      }
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
    } else {
      current += c;
    }
    ++at;
  }
  if (inArgument) args.push_back(current);
  return args;
}
