#include "current_folder.h"

#include <cstddef>

#include "code_page.h"
#include "console_texts.h"
#include "win32.h"

namespace {

// The fewest characters of a current folder's name refused: from 247 on, the
// full name of "tsl_temp.txt" there, as cmd.exe's ">" opens it, passes the 259
// MAX_PATH leaves, on either family.
constexpr std::size_t kFolderCharactersRefused = 247;

// True when `name` starts with `start` (upper case), letters in any case.
// Indexed by hand: string_view's substr would bring the C++ runtime along.
bool StartsWith(std::string_view name, std::string_view start) {
  if (name.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    char c = name[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != start[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view FolderNameRefusal(std::string_view name) {
  if (!StartsWith(name, "\\\\")) return {};
  bool device = StartsWith(name, "\\\\?\\") || StartsWith(name, "\\\\.\\");
  bool share = StartsWith(name, "\\\\?\\UNC\\") || StartsWith(name, "\\\\.\\UNC\\");
  return device && !share ? kDevicePathText : kNetworkFolderText;
}

std::string_view CurrentFolderRefusal() {
  // MAX_PATH counts characters, the buffer bytes of the ANSI page: two for
  // each holds every name that is not refused. A longer one comes back as its
  // length, and could hide a network folder.
  char folder[2 * kFolderCharactersRefused];
  DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
  if (length >= sizeof folder) return kFolderTooLongText;
  std::string_view name(folder, length);
  if (LetterCount(name, GetACP()) >= kFolderCharactersRefused) return kFolderTooLongText;
  return FolderNameRefusal(name);
}
