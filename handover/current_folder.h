// Before the first command: whether cmd.exe can run the pass's commands in
// the current folder.
#pragma once

#include <string_view>

// The line refusing a folder named `name` (as GetCurrentDirectoryA gives it)
// where cmd.exe can't run commands: a network folder ("\\server\share", or
// "\\?\UNC\server\share") or another DOS device path ("\\?\C:\...",
// "\\.\C:\..."). Empty for a folder with a drive letter.
std::string_view FolderNameRefusal(std::string_view name);

// The line refusing the current folder: as FolderNameRefusal, or the line of
// a name of 247 or more characters, where cmd.exe can't open "tsl_temp.txt"
// within MAX_PATH. Empty where the pass can run, and where
// GetCurrentDirectoryA fails.
std::string_view CurrentFolderRefusal();
