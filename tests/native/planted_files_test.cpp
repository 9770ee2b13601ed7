// Whole passes in a folder that another user prepared before an installer
// runs the pass with its rights: a program cmd.exe would run for reg.exe, or
// a name the pass uses made a link to a file or folder elsewhere. The pass
// runs none of it and changes nothing outside the folder; a folder that is
// itself a link, and the current folder kept out of reg.exe's search, still
// give the whole pass.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "launcher_file.h"
#include "vt_screen.h"
#include "win32.h"

namespace {

const std::string kOtherFile = "another user's file\r\n";

void WriteScript(const std::string& path, const std::string& body) {
  e2e::WriteFileBytes(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The game folder with the setup tool, the recorded folder made, and a folder
// elsewhere holding another user's file and folder.
class PlantedFiles : public testing::Test {
 protected:
  void SetUp() override {
    e2e::MakeRecordedFolder("C:\\Games\\Ironholder");
    e2e::InstallProgram(e2e::BinPath("fake_setup"), folder.Path(), "KNXSETUP.EXE");
    e2e::WriteFileBytes(Registry(), e2e::RegistryRecording("C:\\Games\\Ironholder"));
    e2e::WriteFileBytes(outside.File("other.txt"), kOtherFile);
    std::filesystem::create_directory(outside.File("other"));
    e2e::WriteFileBytes(outside.File("other/kept.txt"), kOtherFile);
  }

  std::string Registry() const { return registryFolder.File("registry.reg"); }

  e2e::RunOptions Options(const std::string& comspec = e2e::BinPath("cmd")) const {
    e2e::RunOptions options = e2e::PassOptions(folder.Path(), comspec, Registry());
    options.killAfterSeconds = 30;
    return options;
  }

  // A whole pass: exit code 0, nothing shown, the folder registered, the two
  // launcher files the master and the setup tool started.
  void ExpectWholePass(const e2e::RunResult& run, const std::string& recorded) const {
    EXPECT_EQ(run.exitCode, 0) << run.out;
    e2e::VtScreen screen(80, 25, '#');
    screen.Play(run.out);
    EXPECT_EQ(screen.rows, std::vector<std::string>(25, std::string(80, ' '))) << run.out;
    EXPECT_NE(e2e::ReadFileBytes(Registry()).find("\"FolderPath\"=\"" + recorded + "\""),
              std::string::npos);
    EXPECT_EQ(e2e::ReadFileBytes(folder.File("_EF95.LCF")), kLauncherFile);
    EXPECT_EQ(e2e::ReadFileBytes(folder.File("EF95.LCF")), kLauncherFile);
    EXPECT_TRUE(e2e::WaitForLines(folder.File("setup.log"), 1, 10.0));
  }

  e2e::ScratchDir folder;
  e2e::ScratchDir outside;
  e2e::ScratchDir registryFolder;
};

enum class Plant { Program, HardLink, FileLink, FolderLink, LinkToNothing };

struct PlantedCase {
  const char* name;
  const char* file;     // the name planted in the game folder
  Plant plant;
  const char* pathExt;  // PATHEXT for the pass, or null for none
};

void PrintTo(const PlantedCase& c, std::ostream* out) { *out << c.name; }

class Planted : public PlantedFiles, public testing::WithParamInterface<PlantedCase> {};

// Before any command: exit code 1, the line of what was found and the one to
// delete it where the terminal's cursor stood, over the old text ('#'), the registry as it was, no
// file made in the folder (not even the lock file) and none outside it
// changed or made; a planted program never ran.
TEST_P(Planted, RunsNoCommandAndChangesNothingOutside) {
  const PlantedCase& c = GetParam();
  const std::string planted = folder.File(c.file);
  switch (c.plant) {
    case Plant::Program: WriteScript(planted, "echo ran >> " + outside.File("ran.log") + "\n"); break;
    case Plant::HardLink: ASSERT_EQ(link(outside.File("other.txt").c_str(), planted.c_str()), 0); break;
    case Plant::FileLink: std::filesystem::create_symlink(outside.File("other.txt"), planted); break;
    case Plant::FolderLink: std::filesystem::create_directory_symlink(outside.File("other"), planted); break;
    case Plant::LinkToNothing: std::filesystem::create_symlink(outside.File("made"), planted); break;
  }
  e2e::RunOptions options = Options();
  if (c.pathExt != nullptr) options.env.push_back(std::string("PATHEXT=") + c.pathExt);
  e2e::RunResult run = e2e::Run({e2e::BinPath("handover")}, options);

  EXPECT_EQ(run.exitCode, 1);
  std::string first = c.plant == Plant::Program
                          ? "This folder holds a program that cmd.exe would run in place of reg.exe:"
                          : "A file the pass uses in this folder is a symbolic link, junction or "
                            "hard link:";
  std::string second = "delete " + std::string(c.file) + " and run handover again";
  e2e::VtScreen screen(80, 25, '#');
  screen.Play(run.out);
  EXPECT_EQ(screen.rows[0], first + std::string(80 - first.size(), '#')) << run.out;
  EXPECT_EQ(screen.rows[1], second + std::string(80 - second.size(), '#')) << run.out;
  EXPECT_EQ(screen.rows[2], std::string(80, '#')) << run.out;
  EXPECT_EQ(e2e::ReadFileBytes(Registry()), e2e::RegistryRecording("C:\\Games\\Ironholder"));
  std::vector<std::string> entries = {"KNXSETUP.EXE", c.file};
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(Entries(folder.Path()), entries);
  EXPECT_EQ(Entries(outside.Path()), (std::vector<std::string>{"other", "other.txt"}));
  EXPECT_EQ(e2e::ReadFileBytes(outside.File("other.txt")), kOtherFile);
  EXPECT_EQ(Entries(outside.File("other")), std::vector<std::string>{"kept.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Planted,
    testing::Values(
        // The current folder comes before PATH, and cmd.exe appends PATHEXT's
        // extensions to "reg.exe" too (".COM;.EXE;.BAT;.CMD" where it is unset).
        PlantedCase{"reg_exe", "reg.exe", Plant::Program, nullptr},
        PlantedCase{"reg_exe_with_the_first_default_extension", "reg.exe.COM", Plant::Program,
                    nullptr},
        PlantedCase{"reg_exe_with_a_later_default_extension", "reg.exe.BAT", Plant::Program,
                    nullptr},
        PlantedCase{"reg_exe_with_an_extension_of_pathext", "reg.exe.XYZ", Plant::Program,
                    ".COM;;.XYZ"},
        // The query's ">" would write the listing into the other file; the
        // build commands their 120 bytes; copy would read it into the live
        // copy; the lock would hold it.
        PlantedCase{"listing_hard_link", "tsl_temp.txt", Plant::HardLink, nullptr},
        PlantedCase{"build_file_hard_link", "_EF95.LCH", Plant::HardLink, nullptr},
        PlantedCase{"master_hard_link", "_EF95.LCF", Plant::HardLink, nullptr},
        PlantedCase{"live_copy_hard_link", "EF95.LCF", Plant::HardLink, nullptr},
        PlantedCase{"lock_file_hard_link", "_EF95.LCK", Plant::HardLink, nullptr},
        PlantedCase{"listing_symbolic_link", "tsl_temp.txt", Plant::FileLink, nullptr},
        PlantedCase{"master_symbolic_link", "_EF95.LCF", Plant::FileLink, nullptr},
        // del of a folder deletes the files in it.
        PlantedCase{"live_copy_link_to_a_folder", "EF95.LCF", Plant::FolderLink, nullptr},
        // Opening it would make the file it names: copy, the lock's open.
        PlantedCase{"live_copy_link_to_nothing", "EF95.LCF", Plant::LinkToNothing, nullptr},
        PlantedCase{"lock_file_link_to_nothing", "_EF95.LCK", Plant::LinkToNothing, nullptr}),
    [](const testing::TestParamInfo<PlantedCase>& param) { return std::string(param.param.name); });

// A program planted while the pass waits for another's lock is found by the
// check once the lock is held, before any command.
TEST_F(PlantedFiles, AProgramPlantedWhileThePassWaitsForTheLockNeverRuns) {
  HANDLE holder = CreateFileA(folder.File("_EF95.LCK").c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_TRUE(LockFile(holder, 0, 0, 1, 0));
  e2e::RunResult run;
  std::thread pass([&] { run = e2e::Run({e2e::BinPath("handover")}, Options()); });
  Sleep(300);
  WriteScript(folder.File("reg.exe"), "echo ran >> " + outside.File("ran.log") + "\n");
  UnlockFile(holder, 0, 0, 1, 0);
  CloseHandle(holder);
  pass.join();
  EXPECT_EQ(run.exitCode, 1);
  e2e::VtScreen screen(80, 25, '#');
  screen.Play(run.out);
  EXPECT_EQ(screen.rows[1].substr(0, 38), "delete reg.exe and run handover again#") << run.out;
  EXPECT_FALSE(e2e::Exists(outside.File("ran.log")));
  EXPECT_EQ(e2e::ReadFileBytes(Registry()), e2e::RegistryRecording("C:\\Games\\Ironholder"));
}

// A folder named reg.exe is no program: the pass runs as in a clean folder.
TEST_F(PlantedFiles, AFolderNamedRegExeIsNoProgram) {
  std::filesystem::create_directory(folder.File("reg.exe"));
  ExpectWholePass(e2e::Run({e2e::BinPath("handover")}, Options()), "C:\\\\Games\\\\Ironholder");
}

// People move a game to another drive and leave a link in its place: a game
// folder that is a symbolic link, recorded as the link, gets its whole pass,
// run from the link.
TEST_F(PlantedFiles, AGameFolderThatIsALinkGetsItsWholePass) {
  e2e::MakeRecordedFolder("C:\\Games");
  std::filesystem::create_directory_symlink(folder.Path(),
                                            e2e::DrivesFolder() + "/c:/Games/Moved");
  e2e::WriteFileBytes(Registry(), e2e::RegistryRecording("C:\\Games\\Moved"));
  e2e::RunOptions options = Options();
  options.cwd = e2e::DrivesFolder() + "/c:/Games/Moved";
  e2e::RunResult run = e2e::Run({e2e::BinPath("handover")}, options);
  std::filesystem::remove(e2e::DrivesFolder() + "/c:/Games/Moved");
  ExpectWholePass(run, "C:\\\\Games\\\\Moved");
}

// NoDefaultCurrentDirectoryInExePath, which keeps cmd.exe of Vista and later
// from looking for reg.exe in the current folder, is in the environment of the
// lookup's and the registration's commands (the query, the listing's del, the
// four adds) and of none of the launcher stage's: start finds KNXSETUP.EXE in
// the current folder. An interpreter in front of the stand-in logs it.
TEST_F(PlantedFiles, OnlyTheRegistryCommandsKeepTheCurrentFolderOutOfTheSearch) {
  const std::string log = outside.File("commands.log");
  WriteScript(outside.File("logging_cmd"),
              "echo \"${NoDefaultCurrentDirectoryInExePath-none} $1\" >> " + log +
                  "\nexec " + e2e::BinPath("cmd") + " \"$1\"\n");
  ExpectWholePass(e2e::Run({e2e::BinPath("handover")}, Options(outside.File("logging_cmd"))),
                  "C:\\\\Games\\\\Ironholder");
  std::vector<std::string> seen;
  std::string commands = e2e::ReadFileBytes(log);
  for (std::size_t at = 0; at < commands.size();) {
    std::size_t end = commands.find('\n', at);
    std::string line = commands.substr(at, end - at);
    // The setting and the command's first word.
    std::size_t word = line.find(' ', line.find(' ') + 1);
    seen.push_back(line.substr(0, line.find(' ', word + 1)));
    at = end + 1;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "1 /C reg.exe", "1 /C del", "1 /C reg.exe", "1 /C reg.exe", "1 /C reg.exe",
                      "1 /C reg.exe", "none /C if", "none /C if", "none /C if", "none /C if",
                      "none /C if", "none /C del", "none /C copy", "none /C start"}))
      << commands;
}

}  // namespace
