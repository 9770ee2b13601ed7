// handover.exe started the ways installers start a console program, from this
// GUI-subsystem program with no standard handles of its own, as one started
// from the Explorer has: in a new console, shown or hidden; without a console
// window, its standard output and error in a pipe; and detached from any
// console, with and without standard handles, where it makes a console of its
// own. cmake/wine-run --display runs the Forms cases, as the console windows
// need an X display; the WithoutADisplay cases run without one. docs/installers.md
// tells these.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console_texts.h"
#include "launcher_file.h"
#include "temp_folder.h"
#include "wine_support.h"

namespace {

constexpr const char* kSourceKey =
    "SOFTWARE\\Quelbrook Media\\QM Games\\Ironholder Warfare The Silver Ledger";
constexpr const char* kEditionKey = "SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition";
constexpr const char* kFolder = "C:\\Games\\Ironholder\\";

// Every line of the tool's own texts, which belong on the console and never
// in a pipe, with the fixed one above a cause.
std::vector<std::string> OwnLines() {
  std::vector<std::string> lines = {"Error opening file tsl_temp.txt"};
  for (std::string_view text :
       {kNetworkFolderText, kDevicePathText, kFolderTooLongText, kWaitingText,
        kLockGaveUpText, kLeftoverListingText, kClearAttributesText, kClearAttributesEnd,
        kHeldListingText,
        kComspecNotSetText, kInterpreterNotStartedText, kListingNotOpenedText,
        kFolderNotFoundText, kFolderRefusedText, kFolderCutText, kFolderNotThereText, kLiveCopyKeptText,
        kLiveCopyFolderText, kValuesNotWrittenText, kMasterNotMadeText, kLiveCopyNotMadeText,
        kSetupNotStartedText}) {
    for (std::size_t at = 0; at <= text.size();) {
      std::size_t end = std::min(text.find("\r\n", at), text.size());
      lines.emplace_back(text.substr(at, end - at));
      at = end + 2;
    }
  }
  return lines;
}

enum class Registry { ListingTool, WinesOwn };
enum class Ending { WholePass, NothingDone };

struct LaunchForm {
  const char* label;
  DWORD flags;     // CreateProcess's creation flags
  WORD show;       // the window's show state, SW_SHOWNORMAL or SW_HIDE
  bool piped;      // standard output and error into one inherited pipe
  Registry registry;
  DWORD exitCode;
  Ending ending;
  const char* pipedText;  // what the pipe holds exactly, when the pass did nothing
};

void PrintTo(const LaunchForm& form, std::ostream* out) { *out << form.label; }

// The read end of a pipe whose inheritable write end `*writer` a child gets.
HANDLE MakePipe(HANDLE* writer) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE reader = nullptr;
  CreatePipe(&reader, writer, &inherit, 0);
  SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
  return reader;
}

// What the pipe holds by now; waits a little for the last bytes, as a command
// started by the pass (the setup tool) may hold the write end a while longer.
std::string Drain(HANDLE reader) {
  std::string text;
  for (int quiet = 0; quiet < 10;) {
    DWORD available = 0;
    if (!PeekNamedPipe(reader, nullptr, 0, nullptr, &available, nullptr)) break;  // all ended
    if (available == 0) {
      ++quiet;
      Sleep(50);
      continue;
    }
    std::string chunk(available, '\0');
    DWORD read = 0;
    ReadFile(reader, chunk.data(), available, &read, nullptr);
    text.append(chunk, 0, read);
  }
  CloseHandle(reader);
  return text;
}

std::vector<std::string> FolderListing(const unit::TempFolder& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(folder.File("*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

bool HasValue(const char* name) {
  DWORD type = 0;
  std::string data;
  return wine_test::QueryValue(kEditionKey, name, &type, &data);
}

std::string StringValue(const char* name) {
  DWORD type = 0;
  std::string data;
  if (!wine_test::QueryValue(kEditionKey, name, &type, &data) || type != REG_SZ) return "(none)";
  return data.substr(0, data.find('\0'));
}

class InstallerLaunch : public testing::TestWithParam<LaunchForm> {
 protected:
  void SetUp() override {
    wine_test::DeleteKey(kEditionKey);
    ASSERT_TRUE(wine_test::MakeRecordedFolder(kFolder));
    wine_test::SetStringValue(kSourceKey, "ef_folder", kFolder);
    CopyFileA((wine_test::BinDir() + "\\KNXSETUP.EXE").c_str(),
              scratch_.File("KNXSETUP.EXE").c_str(), FALSE);
  }

  // Starts handover.exe in the scratch folder as `form` says and waits for
  // its end, as an installer must; its exit code, and what the pipe got.
  DWORD Launch(const LaunchForm& form, std::string* piped) {
    STARTUPINFOA startup{};
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = form.show;
    HANDLE writer = nullptr;
    HANDLE reader = nullptr;
    if (form.piped) {
      reader = MakePipe(&writer);
      startup.dwFlags |= STARTF_USESTDHANDLES;
      startup.hStdOutput = writer;
      startup.hStdError = writer;
    }
    HANDLE process = wine_test::Start(wine_test::HandoverProgram(), "handover.exe",
                                      scratch_.File(""), startup, form.flags);
    if (writer != nullptr) CloseHandle(writer);
    DWORD code = process == nullptr ? GetLastError() : wine_test::WaitForExit(process, 60000);
    if (reader != nullptr) *piped = Drain(reader);
    return code;
  }

  unit::TempFolder scratch_;
};

// The documented exit code and what it leaves: the whole pass (the launcher
// files, one start of the setup tool, the values the registry tool allows),
// or nothing at all; and in the pipe, none of the tool's own lines.
TEST_P(InstallerLaunch, EndsWithTheDocumentedExitCodeFilesAndValues) {
  const LaunchForm& form = GetParam();
  // As started from the Explorer: no standard handles to hand on.
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    SetStdHandle(which, nullptr);
  }
  std::optional<wine_test::ListingToolFirst> listingTool;
  if (form.registry == Registry::ListingTool) listingTool.emplace();
  std::string piped;
  EXPECT_EQ(Launch(form, &piped), form.exitCode);
  listingTool.reset();

  if (form.ending == Ending::NothingDone) {
    EXPECT_EQ(FolderListing(scratch_), std::vector<std::string>{"KNXSETUP.EXE"});
    EXPECT_FALSE(wine_test::KeyExists(kEditionKey));
    if (form.piped) {
      EXPECT_EQ(piped, form.pipedText);
    }
    return;
  }
  EXPECT_EQ(scratch_.Read("_EF95.LCF"), kLauncherFile);
  EXPECT_EQ(scratch_.Read("EF95.LCF"), kLauncherFile);
  EXPECT_TRUE(wine_test::Exists(scratch_.File("_EF95.LCK")));
  EXPECT_FALSE(wine_test::Exists(scratch_.File("tsl_temp.txt")));
  ASSERT_TRUE(wine_test::WaitForLines(scratch_.File("setup.log"), 1, 20.0));
  EXPECT_TRUE(HasValue("ShardlineInstalled"));
  EXPECT_TRUE(HasValue("VexwallInstalled"));
  if (form.registry == Registry::ListingTool) {
    EXPECT_EQ(StringValue("FolderPath"), kFolder);
    EXPECT_EQ(StringValue("InstallPath"), std::string(kFolder) + "\\EF95.EXE");
  } else {
    EXPECT_FALSE(HasValue("FolderPath"));
    EXPECT_FALSE(HasValue("InstallPath"));
  }
  for (const std::string& line : OwnLines()) {
    EXPECT_EQ(piped.find(line), std::string::npos) << "in the pipe: " << piped;
  }
  // Let the setup tool end before the folder goes.
  Sleep(300);
}

constexpr DWORD kNewConsole = CREATE_NEW_CONSOLE;
constexpr DWORD kNoWindow = CREATE_NO_WINDOW;
constexpr DWORD kDetached = DETACHED_PROCESS;
constexpr Registry kTool = Registry::ListingTool;
constexpr Registry kWine = Registry::WinesOwn;
constexpr Ending kWhole = Ending::WholePass;
constexpr Ending kNothing = Ending::NothingDone;

INSTANTIATE_TEST_SUITE_P(
    Forms, InstallerLaunch,
    testing::Values(
        LaunchForm{"NewConsole", kNewConsole, SW_SHOWNORMAL, false, kTool, 0, kWhole, ""},
        LaunchForm{"NewConsoleWinesReg", kNewConsole, SW_SHOWNORMAL, false, kWine, 40, kWhole, ""},
        LaunchForm{"HiddenConsole", kNewConsole, SW_HIDE, false, kTool, 0, kWhole, ""},
        LaunchForm{"HiddenConsoleWinesReg", kNewConsole, SW_HIDE, false, kWine, 40, kWhole, ""},
        LaunchForm{"NoWindowPiped", kNoWindow, SW_HIDE, true, kTool, 0, kWhole, ""},
        LaunchForm{"NoWindowPipedWinesReg", kNoWindow, SW_HIDE, true, kWine, 40, kWhole, ""},
        // No console: the tool makes its own.
        LaunchForm{"Detached", kDetached, SW_HIDE, false, kTool, 0, kWhole, ""},
        LaunchForm{"DetachedWinesReg", kDetached, SW_HIDE, false, kWine, 40, kWhole, ""},
        LaunchForm{"DetachedPiped", kDetached, SW_HIDE, true, kTool, 0, kWhole, ""}),
    [](const testing::TestParamInfo<LaunchForm>& param) { return std::string(param.param.label); });

// Without an X display the console the tool makes has no screen buffer to
// give: with standard error in a pipe, the line there and exit code 1; with
// no standard handles, the line can't be written anywhere, so the fatal
// report (on a standard output that isn't there either) and exit code 101.
INSTANTIATE_TEST_SUITE_P(
    WithoutADisplay, InstallerLaunch,
    testing::Values(
        LaunchForm{"Detached", kDetached, SW_HIDE, false, kTool, 101, kNothing, ""},
        LaunchForm{"DetachedPiped", kDetached, SW_HIDE, true, kTool, 1, kNothing,
                   "No way to get console screen buffer info\r\n"}),
    [](const testing::TestParamInfo<LaunchForm>& param) { return std::string(param.param.label); });

}  // namespace
