#include "current_folder.h"

#include "console_texts.h"
#include "win32.h"

namespace {

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// "UNC\" in any case, as Windows reads the device path's first part.
bool StartsWithUnc(std::string_view text) {
  return text.size() >= 4 && (text[0] | 0x20) == 'u' && (text[1] | 0x20) == 'n' &&
         (text[2] | 0x20) == 'c' && text[3] == '\\';
}

}  // namespace

std::string_view FolderNameRefusal(std::string_view name) {
  if (!StartsWith(name, "\\\\")) return {};
  bool device = StartsWith(name, "\\\\?\\") || StartsWith(name, "\\\\.\\");
  if (device && !StartsWithUnc(name.substr(4))) return kDevicePathText.text;
  return kNetworkFolderText.text;
}

std::string_view CurrentFolderRefusal() {
  // MAX_PATH characters and the NUL; a longer name comes back as its length.
  char folder[261];
  DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
  if (length >= sizeof folder) return kFolderTooLongText.text;
  return FolderNameRefusal(std::string_view(folder, length));
}
