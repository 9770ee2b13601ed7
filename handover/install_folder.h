// The first stage of the pass: the game's folder, as the other product recorded it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bounded_text.h"

// The game folder read from the registry listing; empty until ReadInstallFolder.
constexpr std::size_t kInstallFolderCapacity = 200;
extern BoundedText<kInstallFolderCapacity> InstallFolder;

// True when line 5 was longer than its 200 characters: InstallFolder then
// holds only the start of the folder the other product recorded.
extern bool InstallFolderCut;

// Lines 1 to 10 of the registry listing (slot n at index n - 1), and how many
// lines were read (at most 10: nothing after line 10 is read).
constexpr std::int32_t kQueryLineSlots = 10;
extern BoundedText<200> QueryLines[kQueryLineSlots];
extern std::int32_t QueryLineCount;

// Queries the registry into "tsl_temp.txt", reads it back, deletes it and sets
// InstallFolder from line 5, column 22. Ends the tool with exit code 1 before
// the query when a leftover "tsl_temp.txt" can't be replaced (a line names
// its read-only, hidden or system attribute, or says that another program
// holds it), and after it
// when the file can't be opened (with a line naming the cause); a failed read
// ends it with the fatal report.
void ReadInstallFolder();

// Reads the listing file `name` into QueryLines, closes it and sets
// InstallFolder and InstallFolderCut from line 5, column 22. False, with
// nothing changed, when the file can't be opened; a failed read ends the tool
// with the fatal report.
bool ReadQueryFile(const BoundedText<255>& name);
