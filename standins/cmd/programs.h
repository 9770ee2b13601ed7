// Outside programs: finding them, running them to their end, and starting them detached.
#pragma once

#include <string>
#include <vector>

// Looks for the executable file `name` as cmd.exe does: in the current folder
// (unless NoDefaultCurrentDirectoryInExePath is set, whatever its value), then
// in each folder of PATH, in each first `name` as written, then it with each
// extension of PATHEXT appended (".COM;.EXE;.BAT;.CMD" where that is unset),
// letters compared exactly. Empty when there is none.
std::string FindProgram(const std::string& name);

// Runs the program at `path` with `args` as its argv (args[0] its name), standard
// streams inherited, and waits for it. Returns its exit code, 128 + the signal when
// a signal ended it, or reports the failure to start and returns 1.
int RunProgram(const std::string& path, const std::vector<std::string>& args);

// Starts the program at `path` in a session of its own, its standard streams on
// /dev/null and no other descriptor inherited, and does not wait for it.
int StartProgram(const std::string& path, const std::string& name);
