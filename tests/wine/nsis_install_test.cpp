// The NSIS installer around installers/nsis/handover.nsh, built by makensis
// with the release's handover.exe, installed silently (/S) and uninstalled
// in place (_?=, so that the uninstaller ends only once it is done).
#include "installer_harness.h"

namespace installer_test {
namespace {

const std::string kInstall = InBinDir("nsis\\emberfall-handover.exe") + " /S";
const std::string kUninstall =
    std::string("\"") + kGameFolder + "uninstall-emberfall.exe\" /S _?=" + kGameFolder;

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
                      kAborted, Outcome::Nothing},
        // A pass that did nothing (exit code 1: no interpreter) fails the install.
        InstallerCase{"PassDidNothing", kInstall, kUninstall, kWine, kOrdinary, true,
                      "C:\\nowhere\\cmd.exe", kAborted, Outcome::LockOnly},
        // Run under Windows 98, where the installer does the whole job itself.
        InstallerCase{"Windows98", kInstall, kUninstall, kWine, kOrdinary, true, nullptr, 0,
                      Outcome::ByTheInstaller}),
    [](const testing::TestParamInfo<InstallerCase>& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace installer_test
