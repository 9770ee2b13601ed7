// Shared pieces of the end-to-end tests: scratch folders, files, and running
// the real binaries with a chosen environment, with or without a terminal.
#pragma once

#include <string>
#include <vector>

#include "temp_folder.h"

namespace e2e {

// Absolute path of a program in the build tree's bin/ folder.
std::string BinPath(const std::string& name);

// A fresh empty folder, removed with everything in it when the object goes.
using ScratchDir = unit::TempFolder;

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// The absolute `path` as the stand-in interpreter names it to the user, in
// Wine's form: "Z:" and the real path with backslashes.
std::string WindowsPath(const std::string& path);
// Copies a program into `folder` under `name`, executable.
void InstallProgram(const std::string& program, const std::string& folder,
                    const std::string& name);

// Puts a reg.exe into `folder` that writes `listing` for a query and hands
// every other call to the stand-in; PutFirstOnPath finds it ahead of the
// stand-in (the pass refuses a reg.exe in its current folder).
void InstallListingRegTool(const std::string& folder, const std::string& listing);

// The argv that runs `program` as the user nobody when we are root, so that
// file permissions bind it; the program itself otherwise.
std::vector<std::string> Unprivileged(const std::string& program);

// Unprivileged, for the tool.
std::vector<std::string> UnprivilegedHandover();

struct RunOptions {
  std::string cwd;                    // where the program runs
  std::vector<std::string> env;       // NAME=VALUE entries, the whole environment
  bool terminal = false;              // run on a new pseudo-terminal as its controlling tty
  bool noTerminal = false;            // run in a new session without any terminal
  std::string stdoutFile;             // when set, standard output goes to this file
  std::string stderrFile;             // when set, standard error goes to this file
  std::string stdinFile;              // when set, standard input comes from this file
  double killAfterSeconds = 0;        // terminal mode: when set, the program and its
                                      // children are killed after that long
  long fileSizeLimit = -1;            // when set, the most bytes a file may grow to
  int cursorRow = 1;                  // terminal mode: the row (from 1) that the terminal
                                      // says its cursor is on, in column 1
};

struct RunResult {
  int exitCode = -1;                  // 128 + signal when killed
  std::string out;                    // standard output (or the terminal's bytes)
  std::string err;                    // standard error (empty in terminal mode)
  bool killed = false;                // killAfterSeconds ran out
};

// Puts `folder` first on the PATH of `options`.
void PutFirstOnPath(RunOptions& options, const std::string& folder);

// Runs argv[0] with argv; argv[0] is a path. Waits for it to end.
RunResult Run(const std::vector<std::string>& argv, const RunOptions& options);

// The folder of Windows' drives in every pass a test runs (HANDOVER_DRIVES in
// BaseEnv), as Wine keeps them: "c:" for C: and so on (Z: is "/"). One for the
// test process, outside every scratch folder, so that a pass's folder holds
// only what the pass leaves; "network" in it stands for "\\" (see
// NetworkRootEntry).
const std::string& DrivesFolder();

// The HANDOVER_TEST_UNC_ROOT entry that puts network folders in DrivesFolder.
std::string NetworkRootEntry();

// Makes the folder the other product recorded, `folder` in Windows form
// ("C:\Games\Ironholder\", a drive's root, "\\server\share\..." or
// "Z:\..."), with the folders on its way, where a pass looks it up: its names
// as Windows would make them, letters of the ANSI page `ansiPage`.
void MakeRecordedFolder(const std::string& folder, unsigned ansiPage = 1252);

// The environment a test starts from: PATH=<bin folder>:/usr/bin:/bin, HOME
// and HANDOVER_DRIVES.
std::vector<std::string> BaseEnv();

// A pass on a terminal of its own in `folder`, with BaseEnv, COMSPEC set to
// `comspec` (absent when it is empty) and the stand-in registry in the file `registry`.
RunOptions PassOptions(const std::string& folder, const std::string& comspec,
                       const std::string& registry);

// A registry file's text in which the other product recorded `folder`.
std::string RegistryRecording(const std::string& folder);

// A registry file's text in which the other product recorded C:\Games\Ironholder,
// and that folder made (MakeRecordedFolder).
std::string RegistryWithFolder();

// Waits up to `seconds` for `path` to hold at least `lines` LF-ended lines.
bool WaitForLines(const std::string& path, std::size_t lines, double seconds);

}  // namespace e2e
