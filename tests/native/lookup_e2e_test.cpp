// The install-folder lookup in the real tool: the query and delete commands,
// a leftover listing file, a missing one, and a read that fails.
#include <gtest/gtest.h>

#include <regex>
#include <utility>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "vt_screen.h"
#include "install_folder.h"
#include "recording.h"

namespace {

const std::string kQueryCommand =
    "/C reg.exe query \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quelbrook Media\\QM Games\\Ironholder "
    "Warfare The Silver Ledger\" /v ef_folder >tsl_temp.txt";
const std::string kDeleteCommand = "/C del tsl_temp.txt >nul";

const std::string kListing =
    "\r\n! REG.EXE VERSION 3.0\r\n\r\n"
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quelbrook Media\\QM Games\\Ironholder Warfare The Silver "
    "Ledger\r\n"
    "    ef_folder\tREG_SZ\tD:\\Games\\Silver Ledger\r\n\r\n";

class Lookup : public testing::Test {
 protected:
  // The folder that kListing and the stand-in registry give is there.
  void SetUp() override { e2e::MakeRecordedFolder("D:\\Games\\Silver Ledger"); }

  // Runs the tool on a terminal in the folder; `extra` adds to its environment.
  e2e::RunResult Pass(const std::vector<std::string>& extra, const std::string& stdoutFile = "") {
    e2e::RunOptions options;
    options.cwd = folder.Path();
    options.terminal = true;
    options.stdoutFile = stdoutFile;
    options.env = e2e::BaseEnv();
    options.env.insert(options.env.end(), extra.begin(), extra.end());
    return e2e::Run({e2e::BinPath("handover")}, options);
  }

  // The environment that makes the recording interpreter the tool's COMSPEC.
  std::vector<std::string> Recording() {
    return {"COMSPEC=" + e2e::BinPath("recorder"), "RECORD_FILE=" + records};
  }

  std::vector<std::string> Commands() { return e2e::RecordedCommands(records); }

  // The environment for the stand-in interpreter and registry tool.
  std::vector<std::string> StandIns() {
    return {"COMSPEC=" + e2e::BinPath("cmd"), "HANDOVER_REGISTRY=" + folder.File("registry.reg")};
  }

  // Runs one command text through the stand-in interpreter in the folder.
  int Command(const std::string& text) {
    e2e::RunOptions options;
    options.cwd = folder.Path();
    options.env = e2e::BaseEnv();
    for (const std::string& entry : StandIns()) options.env.push_back(entry);
    return e2e::Run({e2e::BinPath("cmd"), text}, options).exitCode;
  }

  // Records `folderText` as ef_folder in the stand-in registry.
  void RegisterGameFolder(const std::string& folderText) {
    ASSERT_EQ(Command("/C reg.exe add \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quelbrook Media\\QM "
                      "Games\\Ironholder Warfare The Silver Ledger\" /v ef_folder /t REG_SZ /d \"" +
                      folderText + "\" /f"),
              0);
  }

  bool LauncherFilesMade() {
    return e2e::Exists(folder.File("_EF95.LCH")) || e2e::Exists(folder.File("_EF95.LCF")) ||
           e2e::Exists(folder.File("EF95.LCF"));
  }

  e2e::ScratchDir folder;
  std::string records = folder.File("record.bin");
};

TEST_F(Lookup, QueriesThenReadsThenDeletesTheListing) {
  e2e::WriteFileBytes(folder.File("tsl_temp.txt"), kListing);
  EXPECT_EQ(Pass(Recording()).exitCode, 0);
  std::vector<std::string> commands = Commands();
  ASSERT_GE(commands.size(), 3u);
  EXPECT_EQ(commands[0], kQueryCommand);
  EXPECT_EQ(commands[0].size(), 135u);
  EXPECT_EQ(commands[1], kDeleteCommand);
  // The folder cut from the listing is what the registration writes.
  EXPECT_NE(commands[2].find("/v FolderPath /t REG_SZ /d \"D:\\Games\\Silver Ledger\" /f"),
            std::string::npos)
      << commands[2];
}

TEST_F(Lookup, TheStandInListingGivesTheRegisteredFolder) {
  RegisterGameFolder("D:\\Games\\Silver Ledger 2 ");
  ASSERT_EQ(Command(kQueryCommand), 0);
  ASSERT_TRUE(ReadQueryFile(BoundedText<255>(folder.File("tsl_temp.txt"))));
  EXPECT_EQ(InstallFolder.View(), "D:\\Games\\Silver Ledger 2 ");
}

TEST_F(Lookup, APassThroughTheStandInsReadsAndDeletesTheListing) {
  RegisterGameFolder("D:\\Games\\Silver Ledger");
  e2e::InstallProgram(e2e::BinPath("fake_setup"), folder.Path(), "KNXSETUP.EXE");
  EXPECT_EQ(Pass(StandIns()).exitCode, 0);
  EXPECT_FALSE(e2e::Exists(folder.File("tsl_temp.txt")));
  EXPECT_TRUE(e2e::Exists(folder.File("EF95.LCF")));
}

// No later command can run either: the cleared screen says, step by step,
// what was not done.
TEST_F(Lookup, WithoutComspecALeftoverListingIsReadAndStays) {
  e2e::WriteFileBytes(folder.File("tsl_temp.txt"), kListing);
  e2e::RunResult run = Pass({});
  EXPECT_EQ(run.exitCode, 0);
  e2e::VtScreen screen(80, 25, '#');
  screen.Play(run.out);
  std::vector<std::string> lines = {
      "The edition's values under HKEY_LOCAL_MACHINE could not all be written, most",
      "likely for want of administrator rights: run handover as an administrator",
      "The master launcher file _EF95.LCF could not be made",
      "The live launcher file EF95.LCF could not be made",
      "The setup tool KNXSETUP.EXE could not be started"};
  for (std::string& line : lines) line.resize(80, ' ');
  lines.resize(25, std::string(80, ' '));
  EXPECT_EQ(screen.rows, lines) << run.out;
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("tsl_temp.txt")), kListing);
}

// The message on the cleared screen, top-left, and below it the cause; the
// cursor ends at the start of row 3.
TEST_F(Lookup, AMissingListingEndsWithTheMessageItsCauseAndExitCode1) {
  struct CauseCase {
    std::vector<std::string> env;
    std::string cause;
  };
  std::vector<std::string> noInterpreter = {"COMSPEC=" + folder.File("no-such-interpreter")};
  for (const CauseCase& c :
       {CauseCase{{}, "COMSPEC is not set, so the registry query could not run"},
        CauseCase{noInterpreter,
                  "The interpreter named by COMSPEC could not be started: Windows error 2"},
        CauseCase{Recording(),
                  "The registry query ran, but its listing could not be opened: I/O error 2"}}) {
    e2e::RunResult run = Pass(c.env);
    EXPECT_EQ(run.exitCode, 1) << c.cause;
    e2e::VtScreen screen(80, 25, '#');
    screen.Play(run.out);
    EXPECT_EQ(screen.rows[0], "Error opening file tsl_temp.txt" + std::string(49, ' ')) << run.out;
    EXPECT_EQ(screen.rows[1], c.cause + std::string(80 - c.cause.size(), ' '));
    EXPECT_EQ(screen.rows[2], std::string(80, ' '));
    EXPECT_EQ(std::make_pair(screen.y, screen.x), std::make_pair(2, 0));
    EXPECT_FALSE(LauncherFilesMade());
  }
  // Only the query ran: no delete, no registry write, no launcher command.
  EXPECT_EQ(Commands(), std::vector<std::string>{kQueryCommand});
}

TEST_F(Lookup, AFailedReadGivesTheFatalReportAndKeepsTheListing) {
  e2e::WriteFileBytes(folder.File("tsl_temp.txt"), kListing);
  std::vector<std::string> env = Recording();
  env.push_back("HANDOVER_TEST_FAIL_READFILE=1:23");  // ERROR_CRC, number 154
  e2e::RunResult run = Pass(env, folder.File("report.txt"));
  EXPECT_EQ(run.exitCode, 154);
  std::string report = e2e::ReadFileBytes(folder.File("report.txt"));
  EXPECT_TRUE(std::regex_match(
      report, std::regex("Runtime error 154 at 0x([0-9A-F]{8})\r\n  0x\\1\r\n"
                         "(  0x[0-9A-F]{8}\r\n)*\r\n")))
      << report;
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("tsl_temp.txt")), kListing);
  EXPECT_EQ(Commands(), std::vector<std::string>{kQueryCommand});
  EXPECT_FALSE(LauncherFilesMade());
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("_EF95.LCK")), "");
}

}  // namespace
