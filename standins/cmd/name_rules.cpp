/*
 * Judges words by their text alone, without looking at the file system: whether one may stand as a
 * file or program name, and whether it is a command word. The command-line parser tests for a
 * command word first, so "del" is never checked as a program name.
 */
#include "name_rules.h"

#include "ascii_case.h"

namespace {

// Names the platform opens as devices whatever their extension.
bool IsDeviceName(std::string_view name) {
  // Only the part before the first period counts, so "nul.txt" is refused like "nul"; without a
  // period the whole name is compared.
  std::string_view base = name.substr(0, name.find('.'));
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL"}) {
    if (EqualsIgnoreCase(base, device)) return true;
  }
  std::string_view stem = base.substr(0, 3);
  bool numbered = EqualsIgnoreCase(stem, "COM") || EqualsIgnoreCase(stem, "LPT");
  // The length test comes first, so base[3] exists when it is read: "COM1" matches, "COM0" and
  // "COM10" do not.
  return base.size() == 4 && numbered && base[3] >= '1' && base[3] <= '9';
}

}  // namespace

const char* NameProblem(std::string_view name) {
  for (char c : name) {
    // Separators, wildcards, quotes, the interpreter's delimiters and control characters.
    bool special = std::string_view("\"*/:<>?\\|,;=%").find(c) != std::string_view::npos;
    // Without the cast, bytes from 128 up would be negative where char is signed and be refused as
    // control characters.
    if (static_cast<unsigned char>(c) < 32 || special) {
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
