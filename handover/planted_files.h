// Before the first command: files planted in the current folder, which anyone
// who may write there can add before an installer runs the pass with its rights.
#pragma once

#include <string_view>

// The name of a file in the current folder that cmd.exe would run for the
// command name "reg.exe": "reg.exe" itself, or it with an extension of
// PATHEXT appended (".COM;.EXE;.BAT;.CMD" where PATHEXT is unset). Empty when
// there is none; a folder of such a name is none.
std::string_view PlantedProgram();

// The first of the names the pass has cmd.exe write or read that is a reparse
// point (a symbolic link, junction or mount point) or a file with more than
// one hard link: either leads its writes or reads to a file outside the
// folder. Empty when there is none.
std::string_view LinkedPassName();

// Ends the pass with exit code 1, having run no command, where PlantedProgram
// or LinkedPassName finds a file: a line saying which, and one saying to
// delete it. Returns otherwise.
void RefusePlantedFiles();
