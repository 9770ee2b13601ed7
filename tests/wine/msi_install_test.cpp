// The package of installers/msi, built by build-msi around the stripped
// handover.exe, installed as the docs say, `msiexec /i PACKAGE /qn /l*v LOG`,
// and removed with `msiexec /x PACKAGE /qn`, both started as from a shell
// (this program is a console one): a custom action then finds a console that
// gives no screen buffer, as under `wine msiexec`.
#include "installer_harness.h"

namespace installer_test {
namespace {

const std::string kLog = "C:\\msiexec.log";
const std::string kInstall = "msiexec /i " + InBinDir("msi\\handover.msi") + " /qn /l*v " + kLog;
// At the full UI level, as a double-click starts it: the UI sequence costs the
// folders before the execute sequence does.
const std::string kInstallFullUi = "msiexec /i " + InBinDir("msi\\handover.msi") + " /l*v " + kLog;
const std::string kUninstall = "msiexec /x " + InBinDir("msi\\handover.msi") + " /qn";

constexpr RegistryTool kWine = RegistryTool::WinesOwn;
constexpr RegistryTool kTool = RegistryTool::ListingTool;
constexpr Start kOrdinary = Start::Ordinary;
constexpr DWORD kInstallFailed = 1603;  // ERROR_INSTALL_FAILURE: the launch condition

// The install folder is the recorded one, and the pass ran; Wine's log names
// neither the pass's exit code nor the launch condition's message.
const std::vector<std::string> kPassLog = {
    std::string("Property(S): INSTALLFOLDER = ") + kGameFolder + "\n",
    ": Handover. Return value 1.\n"};

// Wine's reg.exe lists the value on line 3, so the pass ends with 40 and the
// package writes the strings; the listing tool's line 5 lets the pass write
// them (0). The package writes them only where the folder was there before
// it: where the install made it, they are the pass's alone.
INSTANTIATE_TEST_SUITE_P(
    Msi, InstallerRoundTrip,
    testing::Values(
        InstallerCase{"WinesReg", kInstall, kUninstall, kWine, kOrdinary, true, nullptr, 0,
                      Outcome::Pass, true, kLog, kPassLog},
        InstallerCase{"ListingTool", kInstall, kUninstall, kTool, kOrdinary, true, nullptr, 0,
                      Outcome::Pass, true, kLog, kPassLog},
        InstallerCase{"WinesRegFolderMadeByTheInstall", kInstall, kUninstall, kWine, kOrdinary,
                      true, nullptr, 0, Outcome::PassWithoutStrings, false, kLog, kPassLog},
        InstallerCase{"ListingToolFolderMadeByTheInstall", kInstall, kUninstall, kTool,
                      kOrdinary, true, nullptr, 0, Outcome::Pass, false, kLog, kPassLog},
        InstallerCase{"WinesRegFullUi", kInstallFullUi, kUninstall, kWine, kOrdinary, true,
                      nullptr, 0, Outcome::Pass, true, kLog, kPassLog},
        // The launch condition ends the install; nothing is written.
        InstallerCase{"NoRecordedFolder", kInstall, kUninstall, kWine, kOrdinary, false, nullptr,
                      kInstallFailed, Outcome::Nothing}),
    [](const testing::TestParamInfo<InstallerCase>& param) { return param.param.label; });

}  // namespace
}  // namespace installer_test
