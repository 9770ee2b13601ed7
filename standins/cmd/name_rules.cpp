#include "name_rules.h"

#include <cstddef>

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Names the platform opens as devices whatever their extension.
bool IsDeviceName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL"}) {
    if (EqualsIgnoreCase(base, device)) return true;
  }
  bool numbered = EqualsIgnoreCase(base.substr(0, 3), "COM") || EqualsIgnoreCase(base.substr(0, 3), "LPT");
  return base.size() == 4 && numbered && base[3] >= '1' && base[3] <= '9';
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

const char* NameProblem(std::string_view name) {
  for (char c : name) {
    // Separators, wildcards, quotes, the interpreter's delimiters and control characters.
    if (static_cast<unsigned char>(c) < 32 || std::string_view("\"*/:<>?\\|,;=%").find(c) != std::string_view::npos) {
      return "only a plain name in the current folder is supported";
    }
  }
  if (name.empty()) return "a name is missing";
  if (name.back() == '.') return "a name ending in '.' is not supported";
  if (IsDeviceName(name)) return "device names are not supported";
  return nullptr;
}

bool IsInternalCommand(std::string_view word) {
  static constexpr std::string_view kInternal[] = {
      "ASSOC", "BREAK", "CALL",   "CD",     "CHDIR",    "CLS",   "COLOR", "COPY",   "DATE",
      "DEL",   "DIR",   "ECHO",   "ENDLOCAL", "ERASE",  "EXIT",  "FOR",   "FTYPE",  "GOTO",
      "IF",    "MD",    "MKDIR",  "MKLINK", "MOVE",     "PATH",  "PAUSE", "POPD",   "PROMPT",
      "PUSHD", "RD",    "REM",    "REN",    "RENAME",   "RMDIR", "SET",   "SETLOCAL", "SHIFT",
      "START", "TIME",  "TITLE",  "TYPE",   "VER",      "VERIFY", "VOL"};
  for (std::string_view internal : kInternal) {
    if (EqualsIgnoreCase(word, internal)) return true;
  }
  return false;
}
