// Before the first command: files planted in the current folder, which anyone
// who may write there can add before an installer runs the pass with its rights.
#pragma once

// Ends the pass with exit code 1, having run no command, where the current
// folder holds a program cmd.exe would run for "reg.exe", or where a name the
// pass uses is a link out of the folder: a line saying which, and one saying
// to delete it. Returns otherwise.
void RefusePlantedFiles();
