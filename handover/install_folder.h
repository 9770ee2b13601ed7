// The first stage of the pass: the game's folder, as the other product recorded it.
#pragma once

#include "bounded_text.h"

// The game folder read from the registry listing; empty until ReadInstallFolder.
extern BoundedText<200> InstallFolder;

// Queries the registry into "tsl_temp.txt", reads it back, deletes it and sets
// InstallFolder from line 5, column 22. Ends the tool when the file can't be
// opened (exit code 1) or read (the fatal report).
void ReadInstallFolder();
