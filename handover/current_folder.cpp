#include "current_folder.h"

#include <cstddef>

#include "console_texts.h"
#include "win32.h"

namespace {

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
  // MAX_PATH characters and the NUL; a longer name comes back as its length.
  char folder[261];
  DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
  if (length >= sizeof folder) return kFolderTooLongText;
  return FolderNameRefusal(std::string_view(folder, length));
}
