// The package of installers/msi, built by build-msi around the stripped
// handover.exe as 1.0.0 (handover.msi) and 1.0.1 (handover-1.0.1.msi),
// installed as the docs say, `msiexec /i PACKAGE /qn /l*v LOG` or at the full
// UI level, and removed with `msiexec /x PACKAGE /qn`, all started as from a
// shell (this program is a console one): a custom action then finds a
// console that gives no screen buffer, as under `wine msiexec`.
#include "installer_harness.h"

#include <msi.h>

#include <fstream>

#include "wine_support.h"

namespace installer_test {
namespace {

const std::string kPackage = InBinDir("msi\\handover.msi");
const std::string kNewerPackage = InBinDir("msi\\handover-1.0.1.msi");
const std::string kLog = "C:\\msiexec.log";
// Unattended, as a deployment tool runs it: the package does the job itself,
// and no program starts.
std::string Unattended(const std::string& package) {
  return "msiexec /i " + package + " /qn /l*v " + kLog;
}
const std::string kInstall = Unattended(kPackage);
// At the full UI level, as a double-click starts it: the UI sequence, where
// the pass runs after the installation, costs the folders first.
const std::string kInstallFullUi = "msiexec /i " + kPackage + " /l*v " + kLog;
const std::string kUninstall = "msiexec /x " + kPackage + " /qn";
const std::string kUninstallNewer = "msiexec /x " + kNewerPackage + " /qn";

constexpr RegistryTool kWine = RegistryTool::WinesOwn;
constexpr RegistryTool kTool = RegistryTool::ListingTool;
constexpr Start kOrdinary = Start::Ordinary;
// ERROR_INSTALL_FAILURE: a launch condition, or a failed action rolled back.
constexpr DWORD kInstallFailed = 1603;
// A failed custom action: Wine's msiexec ends with ERROR_FUNCTION_FAILED,
// Windows' with ERROR_INSTALL_FAILURE (1603); its message (error 1722 of the
// package's Error table) is in neither Wine's log nor its /qn.
constexpr DWORD kActionFailed = 1627;
constexpr const char* kUpgradeCode = "{5E0C7A3B-9D41-4F62-8B1E-2A6C0D9F7E35}";

// The install folder is the recorded one, and the launcher files were made;
// Wine's log names neither the pass's exit code nor a launch condition's
// message.
const std::string kFolderLine = std::string("Property(S): INSTALLFOLDER = ") + kGameFolder + "\n";
const std::vector<std::string> kUnattendedLog = {kFolderLine, ": LauncherFiles. Return value 1.\n"};
const std::vector<std::string> kPassLog = {kFolderLine, ": LauncherFiles. Return value 1.\n",
                                           ": Handover. Return value 1.\n"};

// Unattended, the package writes all four values and both launcher files
// and starts nothing, whichever reg.exe comes first; at the full UI level
// the pass runs too and starts the setup tool: with Wine's reg.exe it ends
// with 40, with the listing tool 0, and with no interpreter 1, where the
// package starts the setup tool itself. A folder the install made gets all
// four values as well.
INSTANTIATE_TEST_SUITE_P(
    Msi, InstallerRoundTrip,
    testing::Values(
        InstallerCase{"Unattended", kInstall, kUninstall, kWine, kOrdinary, true, nullptr, 0,
                      Outcome::UnattendedByTheInstaller, true, kLog, kUnattendedLog},
        InstallerCase{"UnattendedFolderMadeByTheInstall", kInstall, kUninstall, kWine, kOrdinary,
                      true, nullptr, 0, Outcome::UnattendedByTheInstaller, false, kLog,
                      kUnattendedLog},
        InstallerCase{"WinesRegFullUi", kInstallFullUi, kUninstall, kWine, kOrdinary, true,
                      nullptr, 0, Outcome::Pass, true, kLog, kPassLog},
        InstallerCase{"ListingToolFullUi", kInstallFullUi, kUninstall, kTool, kOrdinary, true,
                      nullptr, 0, Outcome::Pass, true, kLog, kPassLog},
        InstallerCase{"WinesRegFullUiFolderMadeByTheInstall", kInstallFullUi, kUninstall, kWine,
                      kOrdinary, true, nullptr, 0, Outcome::Pass, false, kLog, kPassLog},
        InstallerCase{"ListingToolFullUiFolderMadeByTheInstall", kInstallFullUi, kUninstall,
                      kTool, kOrdinary, true, nullptr, 0, Outcome::Pass, false, kLog, kPassLog},
        InstallerCase{"PassDidNothingFullUi", kInstallFullUi, kUninstall, kWine, kOrdinary, true,
                      "C:\\nowhere\\cmd.exe", 0, Outcome::Pass, true, kLog, kPassLog},
        // A launch condition ends the install; nothing is written.
        InstallerCase{"NoRecordedFolder", kInstall, kUninstall, kWine, kOrdinary, false, nullptr,
                      kInstallFailed, Outcome::Nothing},
        // Run under Windows 98, where the package refuses to install (at the
        // full UI level its message would wait for someone to close it).
        InstallerCase{"Windows98", kInstall, kUninstall, kWine, kOrdinary, true, nullptr,
                      kInstallFailed, Outcome::Nothing}),
    [](const testing::TestParamInfo<InstallerCase>& param) { return param.param.label; });

// The products of this package's UpgradeCode that Windows Installer knows,
// each as its version.
std::vector<std::string> InstalledVersions() {
  std::vector<std::string> versions;
  char product[39] = {};
  for (DWORD index = 0; MsiEnumRelatedProductsA(kUpgradeCode, 0, index, product) == ERROR_SUCCESS;
       ++index) {
    char version[64] = {};
    DWORD size = sizeof version;
    MsiGetProductInfoA(product, INSTALLPROPERTY_VERSIONSTRING, version, &size);
    versions.emplace_back(version);
  }
  return versions;
}

std::string GameFile(const char* name) { return std::string(kGameFolder) + name; }

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

void ForgetTheRecord() {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSourceKey, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "ef_folder"), ERROR_SUCCESS);
  RegCloseKey(key);
}

void RecordTheGameFolder() {
  ASSERT_TRUE(wine_test::MakeRecordedFolder(kGameFolder));
  wine_test::SetStringValue(kSourceKey, "ef_folder", kGameFolder, KEY_WOW64_32KEY);
}

// 1.0.1 over 1.0.0 replaces it: one product, the edited master kept and the
// live copy made from it, the same values.
TEST(MsiUpgrade, ANewerVersionReplacesTheOlderKeepingAnEditedMaster) {
  RecordTheGameFolder();
  ASSERT_EQ(RunInstaller(Unattended(kPackage), kOrdinary), 0u);
  const std::string edited = "RUN = . mine.dat\r\n";
  WriteFile(GameFile("_EF95.LCF"), edited);
  EXPECT_EQ(RunInstaller(Unattended(kNewerPackage), kOrdinary), 0u);
  EXPECT_EQ(InstalledVersions(), std::vector<std::string>{"1.0.1"});
  ExpectInstalled(Outcome::UnattendedByTheInstaller, kGameFolder, edited);

  EXPECT_EQ(RunInstaller(kUninstallNewer, kOrdinary), 0u);
  EXPECT_EQ(InstalledVersions(), std::vector<std::string>{});
  ExpectNothingOfThePass(kGameFolder, "after the uninstall");
}

// 1.0.0 over 1.0.1 is refused by a launch condition, the newer one kept whole.
TEST(MsiUpgrade, AnOlderVersionOverANewerIsRefused) {
  RecordTheGameFolder();
  ASSERT_EQ(RunInstaller(Unattended(kNewerPackage), kOrdinary), 0u);
  EXPECT_EQ(RunInstaller(Unattended(kPackage), kOrdinary), kInstallFailed);
  EXPECT_EQ(InstalledVersions(), std::vector<std::string>{"1.0.1"});
  ExpectInstalled(Outcome::UnattendedByTheInstaller, kGameFolder);
  EXPECT_EQ(RunInstaller(kUninstallNewer, kOrdinary), 0u);
}

// A repair after the record went restores the package's files, the values
// with the remembered folder's text, and the live copy from the kept master.
TEST(MsiRepair, RestoresFromTheRememberedFolder) {
  RecordTheGameFolder();
  ASSERT_EQ(RunInstaller(kInstall, kOrdinary), 0u);
  const std::string edited = "RUN = . mine.dat\r\n";
  WriteFile(GameFile("_EF95.LCF"), edited);
  for (const char* name : {"EF95.LCF", "KNXSETUP.EXE"}) DeleteFileA(GameFile(name).c_str());
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition", 0,
                          KEY_SET_VALUE | KEY_WOW64_32KEY, &key),
            ERROR_SUCCESS);
  RegDeleteValueA(key, "FolderPath");
  RegCloseKey(key);
  ForgetTheRecord();
  // `msiexec /fa PACKAGE`, which Wine's msiexec refuses for a package's path.
  EXPECT_EQ(RunInstaller("msiexec /i " + kPackage + " /qn REINSTALL=ALL REINSTALLMODE=vamus",
                         kOrdinary),
            0u);
  ExpectInstalled(Outcome::UnattendedByTheInstaller, kGameFolder, edited);
  EXPECT_TRUE(wine_test::Exists(GameFile("KNXSETUP.EXE")));
  EXPECT_EQ(RunInstaller(kUninstall, kOrdinary), 0u);
}

// Where the package can't make the launcher files (a folder named like the
// master, whose files copy would append into the live copy), the
// installation fails and rolls back: nothing of the package is left, and
// the folder is as it was.
TEST(MsiRollback, LauncherFilesThatCantBeMadeFailTheInstall) {
  RecordTheGameFolder();
  ASSERT_TRUE(CreateDirectoryA(GameFile("_EF95.LCF").c_str(), nullptr));
  const std::string mine = GameFile("_EF95.LCF\\mine.txt");
  WriteFile(mine, "mine");
  EXPECT_EQ(RunInstaller(kInstall, kOrdinary), kActionFailed);
  EXPECT_EQ(InstalledVersions(), std::vector<std::string>{});
  EXPECT_EQ(FolderNames(Wide(kGameFolder)), std::set<std::wstring>{L"_EF95.LCF"});
  EXPECT_EQ(ReadFile(mine), "mine");
  EXPECT_FALSE(wine_test::KeyExists("SOFTWARE\\Kessmoor", KEY_WOW64_32KEY));
}

// The package's launcher step runs with the installation's rights in a folder
// its users may write: a live copy planted there as a hard link to a file
// outside is replaced by a file of its own holding the master, and the master
// is never written into the file outside. (Wine's InstallFiles writes the
// package's own EF95.LCF through the link first; that is Windows Installer's
// part, not this package's.)
TEST(MsiPlantedLink, ALiveCopyLinkedOutsideIsReplacedNotWrittenThrough) {
  RecordTheGameFolder();
  const std::string outside = "C:\\Games\\outside.txt";
  WriteFile(outside, "another user's file");
  const std::string master = "RUN = . mine.dat\r\n";
  WriteFile(GameFile("_EF95.LCF"), master);
  ASSERT_TRUE(CreateHardLinkA(GameFile("EF95.LCF").c_str(), outside.c_str(), nullptr));
  EXPECT_EQ(RunInstaller(kInstall, kOrdinary), 0u);
  EXPECT_EQ(ReadFile(GameFile("EF95.LCF")), master);
  EXPECT_NE(ReadFile(outside), master);
  EXPECT_EQ(RunInstaller(kUninstall, kOrdinary), 0u);
  EXPECT_NE(ReadFile(outside), master);
}

// Removal after the other product's record moved to another folder holding
// the user's own launcher files (`movedTo`), or went (null): the package's
// files go from the folder it installed to, which stays, and the other
// folder is left byte for byte.
class MsiRemoval : public testing::TestWithParam<const char*> {};

TEST_P(MsiRemoval, RemovesFromTheFolderItInstalledTo) {
  RecordTheGameFolder();
  const std::string other = "C:\\Games\\Other\\";
  ASSERT_TRUE(wine_test::MakeRecordedFolder(other));
  const std::vector<std::string> userFiles = {other + "_EF95.LCF", other + "EF95.LCF"};
  for (const std::string& file : userFiles) WriteFile(file, "the user's " + file);
  ASSERT_EQ(RunInstaller(kInstall, kOrdinary), 0u);
  if (GetParam() == nullptr) {
    ForgetTheRecord();
  } else {
    wine_test::SetStringValue(kSourceKey, "ef_folder", GetParam(), KEY_WOW64_32KEY);
  }

  EXPECT_EQ(RunInstaller(kUninstall, kOrdinary), 0u);
  ExpectNothingOfThePass(kGameFolder, "after the uninstall");
  for (const char* name : {"handover.exe", "KNXSETUP.EXE"}) {
    EXPECT_FALSE(wine_test::Exists(GameFile(name))) << name;
  }
  EXPECT_TRUE(wine_test::Exists(kGameFolder)) << "the game's folder was removed";
  for (const std::string& file : userFiles) EXPECT_EQ(ReadFile(file), "the user's " + file);
  EXPECT_EQ(FolderNames(Wide(other)), (std::set<std::wstring>{L"EF95.LCF", L"_EF95.LCF"}));
}

INSTANTIATE_TEST_SUITE_P(Msi, MsiRemoval, testing::Values("C:\\Games\\Other\\", nullptr),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param == nullptr ? "RecordDeleted" : "RecordMoved");
                         });

// handover.exe started alone from this program, as from a shell without a
// terminal: the console it finds gives no screen buffer and refuses a
// second, so it makes one of its own after FreeConsole and does the whole
// pass (40 with Wine's reg.exe), as an action of an earlier package did here.
TEST(FromAShell, HandoverMakesAConsoleOfItsOwnAndDoesTheWholePass) {
  RecordTheGameFolder();
  ASSERT_TRUE(CopyFileA((wine_test::BinDir() + "\\KNXSETUP.EXE").c_str(),
                        GameFile("KNXSETUP.EXE").c_str(), FALSE));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  HANDLE pass = wine_test::Start(wine_test::HandoverProgram(), "handover.exe", kGameFolder, startup);
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(wine_test::WaitForExit(pass, 90000), wine_test::kFolderNeverFoundExit);
  ExpectInstalled(Outcome::PassWithoutStrings, kGameFolder);
}

}  // namespace
}  // namespace installer_test
