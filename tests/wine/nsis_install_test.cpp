// The NSIS installer around installers/nsis/handover.nsh, built by makensis
// with the release's handover.exe, installed silently (/S) and uninstalled
// in place (_?=, so that the uninstaller ends only once it is done). Each
// build writes the text of the box that ends it into kBoxes.
#include "installer_harness.h"

namespace installer_test {
namespace {

std::string Install(const char* build) { return InBinDir(std::string("nsis\\") + build) + " /S"; }
std::string UninstallIn(const std::string& folder) {
  return "\"" + folder + "uninstall-emberfall.exe\" /S _?=" + folder;
}

const std::string kInstall = Install("emberfall-handover.exe");
const std::string kUninstall = UninstallIn(kGameFolder);
const std::string kBoxes = "C:\\nsis-box.txt";

constexpr RegistryTool kWine = RegistryTool::WinesOwn;
constexpr RegistryTool kTool = RegistryTool::ListingTool;
constexpr Start kOrdinary = Start::Ordinary;

// NSIS's exit code when the script ends the installer (Abort).
constexpr DWORD kAborted = 2;

INSTANTIATE_TEST_SUITE_P(
    Nsis, InstallerRoundTrip,
    testing::Values(
        InstallerCase{"WinesReg", kInstall, kUninstall, kWine, kOrdinary, true, nullptr, 0,
                      Outcome::Pass},
        InstallerCase{"ListingTool", kInstall, kUninstall, kTool, kOrdinary, true, nullptr, 0,
                      Outcome::Pass},
        InstallerCase{"Detached", kInstall, kUninstall, kWine, Start::Detached, true, nullptr,
                      0, Outcome::Pass},
        // The other product is missing: the installer says so and stops.
        InstallerCase{"NoRecordedFolder", kInstall, kUninstall, kWine, kOrdinary, false, nullptr,
                      kAborted, Outcome::Nothing, true, kBoxes,
                      {"Ironholder Warfare The Silver Ledger is not installed on this "
                          "computer (it recorded no folder): install it first"}},
        // A pass that did nothing (exit code 1: no interpreter) fails the install.
        InstallerCase{"PassDidNothing", kInstall, kUninstall, kWine, kOrdinary, true,
                      "C:\\nowhere\\cmd.exe", kAborted, Outcome::LockOnly, true, kBoxes,
                      {"handover.exe ended early and wrote nothing (exit code 1). The line "
                          "it left on its hidden console said why"}},
        // Installed once, then the game moved and the record with it: the
        // second install's values name the new folder, though the pass
        // (Wine's reg.exe, 40) writes none and the old ones are there.
        InstallerCase{"MovedGame", kInstall, UninstallIn("C:\\Games\\Moved\\"), kWine, kOrdinary,
                      true, nullptr, 0, Outcome::Pass, true, {}, {}, L"C:\\Games\\Moved\\",
                      Before::MovedSinceAnInstall},
        // /D= of another folder: refused before anything is written.
        InstallerCase{"AnotherFolder", kInstall + " /D=C:\\Games\\Other",
                      kUninstall, kWine, kOrdinary, true, nullptr, kAborted, Outcome::Nothing,
                      true, kBoxes,
                      {"This setup installs into the game's folder, C:\\Games\\Ironholder\\, "
                          "and nowhere else"}},
        // /D= of the recorded folder itself, without its trailing backslash.
        InstallerCase{"SameFolderGiven", kInstall + " /D=C:\\Games\\Ironholder", kUninstall,
                      kWine, kOrdinary, true, nullptr, 0, Outcome::Pass},
        // Recorded in Unicode with a letter code page 1252 lacks: the ANSI
        // installer reads C:\Games\Omega\, which it must neither make nor register.
        InstallerCase{"LookAlikeFolder", kInstall, kUninstall, kWine, kOrdinary, true, nullptr,
                      kAborted, Outcome::Nothing, true, kBoxes,
                      {"holds a letter that this setup can't read (it reads "
                          "C:\\Games\\Omega\\)"},
                      L"C:\\Games\\\u03A9mega\\"},
        // Recorded, but not there: nothing is made or registered.
        InstallerCase{"RecordedFolderNotThere", kInstall, kUninstall, kWine, kOrdinary, true,
                      nullptr, kAborted, Outcome::Nothing, false, kBoxes,
                      {"The game's folder that Ironholder Warfare The Silver Ledger "
                          "recorded, C:\\Games\\Ironholder\\, isn't there"}},
        // The lock held for 20 s, past the 5 s time-out of this build: the
        // pass is ended, not left to go on once the lock is let go.
        InstallerCase{"LockHeldPastTheTimeOut", Install("emberfall-handover-5s.exe"), kUninstall,
                      kWine, kOrdinary, true, nullptr, kAborted, Outcome::LockOnly, true, kBoxes,
                      {"handover.exe did not end within 5 seconds and was stopped"}, {},
                      Before::Nothing, 20000},
        // Held for 70 s: the first pass gives up after a minute (33), the
        // second one gets the lock and does the job.
        InstallerCase{"LockHeldOnceRetried", kInstall, kUninstall, kWine, kOrdinary, true,
                      nullptr, 0, Outcome::Pass, true, {}, {}, {}, Before::Nothing, 70000},
        // The edition's key can't be made: the first value the installer
        // writes fails the install.
        InstallerCase{"ValueNotWritten", kInstall, kUninstall, kWine, kOrdinary, true, nullptr,
                      kAborted, Outcome::NoValues, true, kBoxes,
                      {"The value FolderPath could not be written under "
                          "HKEY_LOCAL_MACHINE\\SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition"},
                      {}, Before::KeyUnwritable},
        // As a limited user, whom UserInfo::GetAccountType calls "User": the
        // installer says so and ends before anything is written.
        InstallerCase{"LimitedUser", Install("emberfall-handover-user.exe"), kUninstall, kWine,
                      kOrdinary, true, nullptr, kAborted, Outcome::Nothing, true, kBoxes,
                      {"This setup writes the game's values under HKEY_LOCAL_MACHINE, which "
                          "needs administrator rights"}},
        // Run under Windows 98, where the installer does the whole job itself.
        InstallerCase{"Windows98", kInstall, kUninstall, kWine, kOrdinary, true, nullptr, 0,
                      Outcome::ByTheInstaller}),
    [](const testing::TestParamInfo<InstallerCase>& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace installer_test
