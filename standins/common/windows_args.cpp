#include "windows_args.h"

#include "win32.h"

namespace {

bool IsSeparator(char16_t c) { return c == u' ' || c == u'\t'; }

// `line` in Unicode, read in the ANSI code page as a program's command line
// is; byte for byte (each byte the unit of its value) where the page has no table.
std::u16string FromAnsi(std::string_view line, bool& byBytes) {
  std::u16string wide(line.size(), u'\0');
  int size = static_cast<int>(line.size());
  int units = line.empty() ? 0 : MultiByteToWideChar(CP_ACP, 0, line.data(), size, wide.data(), size);
  byBytes = !line.empty() && units == 0;
  if (byBytes) {
    for (std::size_t i = 0; i < line.size(); ++i) wide[i] = static_cast<unsigned char>(line[i]);
    return wide;
  }
  wide.resize(static_cast<std::size_t>(units));
  return wide;
}

// An argument back in the bytes of the ANSI code page.
std::string ToAnsi(const std::u16string& wide, bool byBytes) {
  std::string bytes(2 * wide.size(), '\0');
  if (byBytes) {
    for (std::size_t i = 0; i < wide.size(); ++i) bytes[i] = static_cast<char>(wide[i]);
    bytes.resize(wide.size());
    return bytes;
  }
  int size = wide.empty() ? 0
                          : WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                                bytes.data(), static_cast<int>(bytes.size()),
                                                nullptr, nullptr);
  bytes.resize(static_cast<std::size_t>(size));
  return bytes;
}

}  // namespace

std::vector<std::string> SplitWindowsArgs(std::string_view ansiLine) {
  bool byBytes = false;
  std::u16string line = FromAnsi(ansiLine, byBytes);
  std::vector<std::string> args;
  std::u16string current;
  bool inArgument = false;
  bool quoted = false;
  std::size_t at = 0;
  while (at < line.size()) {
    char16_t c = line[at];
    if (IsSeparator(c) && !quoted) {
      if (inArgument) args.push_back(ToAnsi(current, byBytes));
      current.clear();
      inArgument = false;
      ++at;
      continue;
    }
    inArgument = true;
    if (c == u'\\') {
      std::size_t run = line.find_first_not_of(u'\\', at);
      if (run == std::u16string::npos) run = line.size();
      std::size_t count = run - at;
      bool beforeQuote = run < line.size() && line[run] == u'"';
      current.append(beforeQuote ? count / 2 : count, u'\\');
      at = run;
      if (beforeQuote && count % 2 == 1) {
        current += u'"';
        ++at;
      }
      continue;
    }
    if (c == u'"') {
      quoted = !quoted;
    } else {
      current += c;
    }
    ++at;
  }
  if (inArgument) args.push_back(ToAnsi(current, byBytes));
  return args;
}
