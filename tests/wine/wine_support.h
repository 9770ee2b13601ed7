// Shared pieces of the tests under Wine: the registry, and running a program
// on this test's console and reading the console back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace wine_test {

// The folder this test program was started from (the build tree's bin/).
std::string BinDir();

// The handover.exe under test: the one HANDOVER_EXE names (a released copy),
// else the one in BinDir().
std::string HandoverProgram();

bool Exists(const std::string& path);

// Waits up to `seconds` for `path` to hold at least `lines` LF-ended lines.
bool WaitForLines(const std::string& path, std::size_t lines, double seconds);

// Starts `commandLine` with `program` in `folder`, without waiting; the
// process, or null when it could not start. The standard handles in `startup`
// (STARTF_USESTDHANDLES) are inherited, no other handle is.
HANDLE Start(const std::string& program, std::string commandLine, const std::string& folder,
             STARTUPINFOA& startup);

// Waits up to `milliseconds` for `process` to end and closes it; its exit
// code, or 0xFFFFFFFF when it did not end in time.
DWORD WaitForExit(HANDLE process, DWORD milliseconds);

// Runs `commandLine` with `program` in `folder` on this program's console
// (standard handles on the console, as in a console window, or standard
// output into the file `outputFile` when one is named); its exit code.
DWORD RunOnConsole(const std::string& program, const std::string& commandLine,
                   const std::string& folder, const std::string& outputFile = "");

// Runs `commandLine` through Wine's cmd.exe /C in `folder`, standard output
// going to a file; returns what it wrote.
std::string InterpreterOutput(const std::string& commandLine, const std::string& folder);

// What the console's screen buffer holds.
struct Screen {
  std::vector<std::string> rows;
  std::vector<std::vector<WORD>> attributes;
  COORD cursor;
};

// Fills every cell with `character` in `attribute` and puts the cursor at `cursor`.
void FillScreen(char character, WORD attribute, COORD cursor);
Screen ReadScreen();

// Registry values under HKEY_LOCAL_MACHINE\`key`.
void SetStringValue(const std::string& key, const std::string& name, const std::string& data);
// The value's type and bytes; false when the key or value is missing.
bool QueryValue(const std::string& key, const std::string& name, DWORD* type, std::string* data);
bool KeyExists(const std::string& key);
// Removes the key (which holds no subkeys) and its values, if it is there.
void DeleteKey(const std::string& key);

}  // namespace wine_test
