// The second stage of the pass: the edition's four registry values.
#pragma once

#include <string_view>

#include "command_runner.h"
#include "win32.h"

// The ANSI page the functions below assume unless given one: a single-byte
// page, where every byte is a letter.
constexpr UINT kSingleByteAnsiPage = 1252;

// True when `folder`, in the ANSI code page `ansiPage`, can stand between
// double quotes in a command without changing what it does: not empty, and no
// double quote, percent sign or NUL. Nor a question mark: no file name holds
// one, and reg.exe writes it into its listing for a character the console's
// code page lacks. Nor a lead byte of a double-byte page as its last byte (a
// letter cut in two), which would take the closing quote along.
bool FolderCanBeQuoted(std::string_view folder, UINT ansiPage = kSingleByteAnsiPage);

// The command writing FolderPath: `folder` between double quotes, the
// backslashes it ends in (whole letters of `ansiPage`, not the trail bytes of
// double-byte letters) doubled so reg.exe keeps them. Empty when it can't be quoted.
CommandText BuildFolderPathCommand(std::string_view folder, UINT ansiPage = kSingleByteAnsiPage);

// The command writing InstallPath, `folder` followed by "\EF95.EXE". Empty
// when the folder can't be quoted.
CommandText BuildInstallPathCommand(std::string_view folder,
                                    UINT ansiPage = kSingleByteAnsiPage);

enum class FolderRegistration {
  Written,   // FolderPath and InstallPath were handed to reg.exe
  NotFound,  // InstallFolder is empty: the listing gave no folder
  Cut,       // line 5 was cut at its 200 characters: InstallFolder is only the folder's start
  Refused,   // the folder can't be quoted or has no exact form in the ANSI code page
  NotThere,  // the folder is not absolute, or no folder is there
};

// Writes FolderPath and InstallPath from InstallFolder, turned from the
// console's code page into the ANSI one (only when it was not cut, converts
// exactly, can be quoted in that page, is absolute and a folder is there), then
// ShardlineInstalled and VexwallInstalled, through reg.exe. `writesFailed` is
// set when one of those commands failed (reg.exe refuses a write under
// HKEY_LOCAL_MACHINE without administrator rights).
FolderRegistration RegisterEdition(bool& writesFailed);
