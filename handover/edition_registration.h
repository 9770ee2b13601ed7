// The second stage of the pass: the edition's four registry values.
#pragma once

#include <string_view>

#include "command_runner.h"

// True when `folder` can stand between double quotes in a command without
// changing what it does: not empty, and no double quote, percent sign or NUL.
bool FolderCanBeQuoted(std::string_view folder);

// The command writing FolderPath: `folder` between double quotes, its trailing
// backslashes doubled so reg.exe keeps them. Empty when it can't be quoted.
CommandText BuildFolderPathCommand(std::string_view folder);

// The command writing InstallPath, `folder` followed by "\EF95.EXE". Empty
// when the folder can't be quoted.
CommandText BuildInstallPathCommand(std::string_view folder);

// Writes FolderPath and InstallPath from InstallFolder (only when it can be
// quoted), then ShardlineInstalled and VexwallInstalled, through reg.exe.
void RegisterEdition();
