// Installs an installer that ships handover.exe, in this test's prefix, and
// reads back what the pass left: the four values in the 32-bit view (through
// Wine's reg.exe, `reg query ... /reg:32`) and none in the 64-bit one, the
// launcher files and lock in the game's folder, no other folder beside it,
// the setup tool's start, the install's log, no pass still running; then
// uninstalls it and checks that nothing the pass made is
// left. How to install and uninstall is data: each kind of installer
// instantiates InstallerRoundTrip with its own cases. Linked as a GUI
// program, the harness starts an installer as the Explorer does; as a console
// program, which wine-run starts from a shell, as `wine INSTALLER` from a
// shell does, its console one that gives no screen buffer.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "launcher_file.h"

namespace installer_test {

// The folder the other product recorded, where the installers install.
constexpr const char* kGameFolder = "C:\\Games\\Ironholder\\";

enum class RegistryTool { WinesOwn, ListingTool };
enum class Start { Ordinary, Detached };
// What the install leaves: the pass's work (the three files, the four
// values, the setup tool started); the same without FolderPath and
// InstallPath, which neither the pass nor the installer could write; the
// same without the lock, done by the installer itself (the Windows 95
// family); the same without the setup tool, whose start an unattended install
// leaves to the user; nothing at all; nothing but the lock, from a pass that
// ended early; or the pass's files without a value, the install failed on one.
enum class Outcome { Pass, PassWithoutStrings, ByTheInstaller, UnattendedByTheInstaller, Nothing,
                     LockOnly, NoValues };
// What else is so before the install: an install done once with kGameFolder
// recorded, the game moved since to the case's folder; or the vendor's key
// made volatile, so that the edition's key can't be made in it, as a write
// refused for want of rights.
enum class Before { Nothing, MovedSinceAnInstall, KeyUnwritable };

struct InstallerCase {
  const char* label;
  std::string install;    // command line, started in the build tree's bin folder
  std::string uninstall;  // command line that ends once the uninstall is done
  RegistryTool tool;      // the reg.exe the pass finds first
  Start start;            // Detached: DETACHED_PROCESS, no standard handles
  bool recorded;          // the other product recorded its folder (ef_folder)
  const char* comspec;    // COMSPEC for the install, or null to keep it
  DWORD installExit;      // the installer's exit code
  Outcome outcome;
  bool folderThere = true;             // the recorded folder is there before the install
  std::string log = {};                // the file the install writes its log into, if any
  std::vector<std::string> logTexts = {};  // texts that log holds
  std::wstring folder = {};            // the recorded folder, if not kGameFolder
  Before before = Before::Nothing;
  DWORD lockHeldMs = 0;  // another program holds the lock _EF95.LCK this long from before the install
};

inline void PrintTo(const InstallerCase& form, std::ostream* out) { *out << form.label; }

// Each case in a prefix of its own: the fixture records the other product,
// runs the install, reads back, runs the uninstall, reads back.
class InstallerRoundTrip : public testing::TestWithParam<InstallerCase> {};

// The quoted path of `name` in the build tree's bin folder.
std::string InBinDir(const std::string& name);

// The other product's key, where it records ef_folder.
extern const char* const kSourceKey;

// ASCII `text` in UTF-16.
std::wstring Wide(const std::string& text);

// The names of what the folder `folder` holds ("C:\\...", its trailing
// backslash or not), without "." and "..".
std::set<std::wstring> FolderNames(std::wstring folder);

// What the file at `path` holds (empty where there is none).
std::string ReadFile(const std::string& path);

// Runs `commandLine` as `start` says and waits for its end: its exit code,
// or 0xFFFFFFFF when it did not end in time.
DWORD RunInstaller(std::string commandLine, Start start);

// Checks what an install left in the game's folder `game` ("C:\\...\\") and
// the registry for `outcome` (one of those that leave the pass's files), both
// launcher files holding `launcherFile`.
void ExpectInstalled(Outcome outcome, const std::string& game,
                     const std::string& launcherFile = kLauncherFile);

// Checks that none of the pass's files in `folder` (the lock but where
// `lockKept`) nor the edition's key is there.
void ExpectNothingOfThePass(const std::string& folder, const char* when, bool lockKept = false);

}  // namespace installer_test
