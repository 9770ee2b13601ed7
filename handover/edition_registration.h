// The second stage of the pass: the edition's four registry values.
#pragma once

#include <string_view>

#include "command_runner.h"

// True when `folder` can stand between double quotes in a command without
// changing what it does: not empty, and no double quote, percent sign or NUL.
// Nor a question mark: no file name holds one, and reg.exe writes it into its
// listing for a character the console's code page lacks.
bool FolderCanBeQuoted(std::string_view folder);

// The command writing FolderPath: `folder` between double quotes, its trailing
// backslashes doubled so reg.exe keeps them. Empty when it can't be quoted.
CommandText BuildFolderPathCommand(std::string_view folder);

// The command writing InstallPath, `folder` followed by "\EF95.EXE". Empty
// when the folder can't be quoted.
CommandText BuildInstallPathCommand(std::string_view folder);

enum class FolderRegistration {
  Written,   // FolderPath and InstallPath were handed to reg.exe
  NotFound,  // InstallFolder is empty: the listing gave no folder
  Refused,   // the folder can't be quoted or has no exact form in the ANSI code page
};

// Writes FolderPath and InstallPath from InstallFolder, turned from the
// console's code page into the ANSI one (only when it converts exactly and can
// be quoted), then ShardlineInstalled and VexwallInstalled, through reg.exe.
// `writesFailed` is set when one of those commands failed (reg.exe refuses a
// write under HKEY_LOCAL_MACHINE without administrator rights).
FolderRegistration RegisterEdition(bool& writesFailed);
