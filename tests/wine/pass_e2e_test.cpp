// handover.exe under Wine with Wine's own cmd.exe, reg.exe and console: each
// test runs in a fresh prefix, on a terminal of its own, and reads the screen
// buffer back through the console.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "launcher_file.h"
#include "temp_folder.h"
#include "wine_support.h"

namespace {

// Folders in the fresh prefix's temporary folder, so no two tests share one.
using TempFolder = unit::TempFolder;
using ScratchDir = unit::TempFolder;

constexpr const char* kSourceKey =
    "SOFTWARE\\Quelbrook Media\\QM Games\\Ironholder Warfare The Silver Ledger";
constexpr const char* kEditionKey = "SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition";
constexpr WORD kTextAttribute = 0x07;

// A folder with the setup tool, a screen full of '#', and the cursor away
// from the corner, so that what the pass leaves behind shows.
// `attribute` is the console's current attribute when the tool starts.
void Prepare(const ScratchDir& scratch, WORD attribute = kTextAttribute) {
  CopyFileA((wine_test::BinDir() + "\\KNXSETUP.EXE").c_str(), scratch.File("KNXSETUP.EXE").c_str(),
            FALSE);
  wine_test::FillScreen('#', attribute, {10, 5});
}

DWORD RunHandover(const ScratchDir& scratch, const std::string& outputFile = "") {
  return wine_test::RunOnConsole(wine_test::HandoverProgram(), "handover.exe",
                                 scratch.File(""), outputFile);
}

// The first row that is not all blanks, or -1.
int FirstNonBlankRow(const wine_test::Screen& screen, std::size_t from) {
  for (std::size_t y = from; y < screen.rows.size(); ++y) {
    if (screen.rows[y].find_first_not_of(' ') != std::string::npos) return static_cast<int>(y);
  }
  return -1;
}

void ExpectAttributesEverywhere(const wine_test::Screen& screen, WORD attribute) {
  for (const std::vector<WORD>& row : screen.attributes) {
    for (WORD cell : row) ASSERT_EQ(cell, attribute);
  }
}

// The lines of the tool's text `text` (joined by CR LF where it takes two).
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = std::min(text.find("\r\n", at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Each line of `texts` from the start of a row of the cleared screen, none
// filling its row, blanks after them, the cursor below the last, and every
// cell in the console's start-up `attribute`.
void ExpectTheLinesOnTheClearedScreen(const std::vector<std::string>& texts,
                                      WORD attribute = kTextAttribute) {
  wine_test::Screen screen = wine_test::ReadScreen();
  std::size_t width = screen.rows[0].size();
  std::size_t row = 0;
  for (const std::string& text : texts) {
    for (const std::string& line : TextLines(text)) {
      if (row == screen.rows.size()) break;
      EXPECT_LT(line.size(), width) << line;
      std::string cells = line.substr(0, width);
      EXPECT_EQ(screen.rows[row++], cells + std::string(width - cells.size(), ' ')) << "row " << row;
    }
  }
  EXPECT_EQ(FirstNonBlankRow(screen, row), -1);
  ExpectAttributesEverywhere(screen, attribute);
  EXPECT_EQ(screen.cursor.X, 0);
  EXPECT_EQ(screen.cursor.Y, static_cast<SHORT>(row));
}

// The line of a folder never found, as the cleared screen shows it.
constexpr const char* kNoFolderLine =
    "The other product's key gave no folder on line 5 of reg.exe's listing:\r\n"
    "FolderPath and InstallPath were not written";

void ExpectDword(const char* name) {
  DWORD type = 0;
  std::string data;
  ASSERT_TRUE(wine_test::QueryValue(kEditionKey, name, &type, &data)) << name;
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(data, std::string("\x01\x00\x00\x00", 4));
}

bool HasValue(const char* name) {
  DWORD type = 0;
  std::string data;
  return wine_test::QueryValue(kEditionKey, name, &type, &data);
}

void ExpectLauncherFilesAndOneSetupStart(const ScratchDir& scratch) {
  EXPECT_EQ(scratch.Read("_EF95.LCF"), kLauncherFile);
  EXPECT_EQ(scratch.Read("EF95.LCF"), kLauncherFile);
  EXPECT_FALSE(wine_test::Exists(scratch.File("_EF95.LCH")));
  EXPECT_FALSE(wine_test::Exists(scratch.File("tsl_temp.txt")));
  ASSERT_TRUE(wine_test::WaitForLines(scratch.File("setup.log"), 1, 20.0));
  Sleep(500);
  EXPECT_EQ(scratch.Read("setup.log"), "started\n");
}

// Runs the pass in `scratch` and checks what every complete pass does: exit
// code 0, the launcher files, one start of the setup tool, the two 32-bit values.
void ExpectACompletePass(const ScratchDir& scratch) {
  Prepare(scratch);
  EXPECT_EQ(RunHandover(scratch), 0u);
  ExpectLauncherFilesAndOneSetupStart(scratch);
  ExpectDword("ShardlineInstalled");
  ExpectDword("VexwallInstalled");
}

// With Wine's reg.exe the value stands on line 3 of the listing, so line 5,
// column 22 gives no folder and the two string values are not written;
// everything else of the pass happens, and the cleared screen says so, with
// an exit code of its own (40): the folder was never found.
void ExpectTheWholePassWithWinesRegistryTool(const ScratchDir& scratch) {
  Prepare(scratch);
  EXPECT_EQ(RunHandover(scratch), wine_test::kFolderNeverFoundExit);
  ExpectTheLinesOnTheClearedScreen({kNoFolderLine});
  ExpectLauncherFilesAndOneSetupStart(scratch);
  ExpectDword("ShardlineInstalled");
  ExpectDword("VexwallInstalled");
  EXPECT_FALSE(HasValue("FolderPath"));
  EXPECT_FALSE(HasValue("InstallPath"));
}

// Wine's reg.exe lists the value on line 3: the whole pass but the string
// values, and the folder never found reported.
TEST(PassUnderWine, WithWinesRegistryToolWritesAllButTheStringValuesAndSaysSo) {
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder");
  ScratchDir scratch;
  std::string listing = wine_test::InterpreterOutput(
      std::string("reg.exe query \"HKEY_LOCAL_MACHINE\\") + kSourceKey + "\" /v ef_folder",
      scratch.File(""));
  EXPECT_EQ(listing, std::string("\r\nHKEY_LOCAL_MACHINE\\") + kSourceKey +
                         "\r\n    ef_folder    REG_SZ    C:\\Games\\Ironholder\r\n\r\n");

  ExpectTheWholePassWithWinesRegistryTool(scratch);
  // The same values as Wine's reg.exe lists them.
  std::string dword = wine_test::InterpreterOutput(
      std::string("reg.exe query \"HKEY_LOCAL_MACHINE\\") + kEditionKey + "\" /v VexwallInstalled",
      scratch.File(""));
  EXPECT_NE(dword.find("    VexwallInstalled    REG_DWORD    0x1\r\n"), std::string::npos) << dword;
}

// Names each case's test of a table by the case's label.
template <class Case>
std::string ByLabel(const testing::TestParamInfo<Case>& param) {
  return param.param.label;
}

struct FolderCase {
  const char* label;
  const char* folder;
  bool written;                // false: a folder the pass must not quote, or not there
  const char* made = nullptr;  // the folder the other product's installer made; null: `folder`
  const char* shown = nullptr; // the line after the final clear when not written (null: not checked)
};

void PrintTo(const FolderCase& folderCase, std::ostream* out) { *out << folderCase.label; }

// A table whose cases run with the tests' listing tool ahead of Wine's reg.exe.
template <class Case>
class WithTheListingTool : public testing::TestWithParam<Case> {
  wine_test::ListingToolFirst listingTool_;
};

using ListingToolAhead = WithTheListingTool<FolderCase>;

// A registry tool that lists the value on line 5 gives the folder, and Wine's
// reg.exe stores both string values exactly, trailing backslashes included.
TEST_P(ListingToolAhead, WritesTheStringValuesFromTheFolder) {
  const FolderCase& folderCase = GetParam();
  wine_test::SetStringValue(kSourceKey, "ef_folder", folderCase.folder);
  wine_test::MakeRecordedFolder(folderCase.made != nullptr ? folderCase.made : folderCase.folder);
  ScratchDir scratch;
  ExpectACompletePass(scratch);
  DWORD type = 0;
  std::string data;
  ASSERT_EQ(wine_test::QueryValue(kEditionKey, "FolderPath", &type, &data), folderCase.written);
  if (!folderCase.written) {
    EXPECT_FALSE(HasValue("InstallPath"));
    if (folderCase.shown != nullptr) ExpectTheLinesOnTheClearedScreen({folderCase.shown});
    return;
  }
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(data, std::string(folderCase.folder) + '\0');
  ASSERT_TRUE(wine_test::QueryValue(kEditionKey, "InstallPath", &type, &data));
  EXPECT_EQ(data, std::string(folderCase.folder) + "\\EF95.EXE" + '\0');
  ExpectTheLinesOnTheClearedScreen({});
}

// The line of a folder that is not there, as the cleared screen shows it.
constexpr const char* kNotThereLine =
    "The folder on line 5 of reg.exe's listing isn't there on this computer:\r\n"
    "FolderPath and InstallPath were not written";

INSTANTIATE_TEST_SUITE_P(
    Folders, ListingToolAhead,
    testing::Values(FolderCase{"Plain", "C:\\Games\\Ironholder", true},
                    FolderCase{"BlanksAndTrailingBackslash", "C:\\Program Files\\Iron Holder\\", true},
                    FolderCase{"TwoTrailingBackslashes", "C:\\Games\\\\", true},
                    FolderCase{"DriveRoot", "C:\\", true},
                    // Windows folds case. It drops the trailing blanks and dots of
                    // a name's last part, not of an inner one: the installer made
                    // "Ironholder", and "Ironholder. .\EF95.EXE" is not in it.
                    FolderCase{"OtherCase", "c:\\GAMES\\ironholder", true, "C:\\Games\\Ironholder"},
                    FolderCase{"TrailingDotsAndBlanks", "C:\\Games\\Ironholder. .", false,
                               "C:\\Games\\Ironholder", kNotThereLine},
                    // Before a backslash it drops one trailing dot: "Ironholder.\"
                    // is "Ironholder\", and "Ironholder.\EF95.EXE" is in it.
                    FolderCase{"OneTrailingDot", "C:\\Games\\Ironholder.", true,
                               "C:\\Games\\Ironholder"},
                    FolderCase{"TwoTrailingDots", "C:\\Games\\Ironholder..", false,
                               "C:\\Games\\Ironholder", kNotThereLine},
                    FolderCase{"PercentSign", "C:\\100%\\Games", false},
                    FolderCase{"NotThere", "C:\\Games\\Ironholder", false, "C:\\Games\\Other",
                               kNotThereLine},
                    FolderCase{"ADriveThePrefixLacks", "D:\\Games\\\\", false, nullptr, kNotThereLine},
                    // Windows refuses "<", ">", "|" and TAB in a name.
                    FolderCase{"AngleBrackets", "C:\\Games\\Iron>nul <x", false, nullptr,
                               kNotThereLine},
                    FolderCase{"NotFromARoot", "\\windows", false, nullptr, kNotThereLine}),
    ByLabel<FolderCase>);

// The line of a folder that can't be passed on, as the cleared screen shows it.
constexpr const char* kRefusedFolderLine =
    "The folder on line 5 of reg.exe's listing holds a character that can't be\r\n"
    "passed on: FolderPath and InstallPath were not written";

// The value as `regedit /E` writes it: "NAME"="DATA", backslashes and quotes escaped.
std::wstring ExportedLine(const wchar_t* name, const std::wstring& data) {
  std::wstring line = std::wstring(L"\"") + name + L"\"=\"";
  for (wchar_t c : data) {
    if (c == L'\\' || c == L'"') line += L'\\';
    line += c;
  }
  return line + L"\"";
}

struct NonAsciiCase {
  const char* label;
  const wchar_t* folder;  // recorded as Unicode, as the other product does
  bool written;           // false: refused, the string values keep their old data
  const char* shown = nullptr;  // the line when not written; null: that of a refused folder
};

void PrintTo(const NonAsciiCase& folderCase, std::ostream* out) { *out << folderCase.label; }

using NonAsciiFolder = WithTheListingTool<NonAsciiCase>;

// Records `folderCase` for the other product and runs a pass, bounded to a
// minute and with a standard input that never gives an answer: it ends with
// exit code 0, and the folder is registered as recorded, as regedit.exe
// exports it, or refused with its line, the old values kept.
void ExpectRegisteredAsRecordedOrRefused(const NonAsciiCase& folderCase) {
  wine_test::SetUnicodeValue(kSourceKey, "ef_folder", folderCase.folder);
  wine_test::MakeRecordedFolder(std::wstring(folderCase.folder));
  const std::wstring oldFolder = L"C:\\Old Games\\";
  wine_test::SetUnicodeValue(kEditionKey, "FolderPath", oldFolder);
  wine_test::SetUnicodeValue(kEditionKey, "InstallPath", oldFolder + L"EF95.EXE");
  ScratchDir scratch;
  Prepare(scratch);
  HANDLE input = wine_test::InputThatNeverComes();
  DWORD code =
      wine_test::RunOnConsole(wine_test::HandoverProgram(), "handover.exe", scratch.File(""), "",
                              input, 60000);
  CloseHandle(input);
  ASSERT_NE(code, 0xFFFFFFFFu) << "the pass has not ended within a minute";
  EXPECT_EQ(code, 0u);
  ExpectLauncherFilesAndOneSetupStart(scratch);
  ExpectDword("ShardlineInstalled");
  ExpectDword("VexwallInstalled");
  std::wstring folder = folderCase.written ? std::wstring(folderCase.folder) : oldFolder;
  std::wstring exported = wine_test::RegeditExport(kEditionKey);
  EXPECT_NE(exported.find(ExportedLine(L"FolderPath", folder) + L"\r\n"), std::wstring::npos)
      << wine_test::Utf8(exported);
  std::wstring installPath = folderCase.written ? folder + L"\\EF95.EXE" : oldFolder + L"EF95.EXE";
  EXPECT_NE(exported.find(ExportedLine(L"InstallPath", installPath) + L"\r\n"),
            std::wstring::npos)
      << wine_test::Utf8(exported);
  if (folderCase.written) {
    ExpectTheLinesOnTheClearedScreen({});
  } else {
    ExpectTheLinesOnTheClearedScreen(
        {folderCase.shown != nullptr ? folderCase.shown : kRefusedFolderLine});
  }
}

// A folder outside ASCII, listed in the console's page (437) as reg.exe does,
// is registered as the other product recorded it; one that the ANSI page
// (1252) can't hold, or that reg.exe lists with '?' for a character the
// console's page lacks, is refused with its line.
TEST_P(NonAsciiFolder, IsRegisteredAsRecordedOrRefused) {
  ExpectRegisteredAsRecordedOrRefused(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, NonAsciiFolder,
    testing::Values(NonAsciiCase{"UmlautInBothPages", L"C:\\Spiele\\\u00dcbung\\", true},
                    NonAsciiCase{"OmegaTheAnsiPageLacks", L"C:\\Spiele\\\u03a9mega\\", false},
                    NonAsciiCase{"EuroSignTheConsolePageLacks", L"C:\\Spiele\\\u20acuro\\", false}),
    ByLabel<NonAsciiCase>);

// Japanese Windows (ANSI and OEM code page 932; tests/wine/CMakeLists.txt runs
// it under wine-run --locale ja_JP.UTF-8) has no U with diaeresis: reg.exe
// lists the recorded folder "C:\<game in katakana>\<U-umlaut>bung\" with its
// look-alike, "...\Ubung\", a folder that is not there, so the pass
// registers neither string value.
TEST(InCodePage932, AFolderWithALetterThePageLacksGetsNoLookAlike) {
  if (GetACP() != 932) GTEST_SKIP() << "not code page 932: run under wine-run --locale ja_JP.UTF-8";
  wine_test::ListingToolFirst listingTool;
  const std::wstring recorded = L"C:\\\u30b2\u30fc\u30e0\\\u00dcbung\\";
  wine_test::SetUnicodeValue(kSourceKey, "ef_folder", recorded);
  // Where the locale is not installed, Wine makes no file name outside ASCII.
  if (!wine_test::MakeRecordedFolder(recorded)) {
    GTEST_SKIP() << "no folder outside ASCII: the locale ja_JP.UTF-8 is not installed "
                    "(localedef -i ja_JP -f UTF-8 DIR/ja_JP.UTF-8, then LOCPATH=DIR)";
  }
  const std::wstring oldFolder = L"C:\\Old Games\\";
  wine_test::SetUnicodeValue(kEditionKey, "FolderPath", oldFolder);
  wine_test::SetUnicodeValue(kEditionKey, "InstallPath", oldFolder + L"EF95.EXE");
  ScratchDir scratch;
  std::string listing = wine_test::InterpreterOutput(
      std::string("reg.exe query \"HKEY_LOCAL_MACHINE\\") + kSourceKey + "\" /v ef_folder",
      scratch.File(""));
  ASSERT_NE(listing.find("\\Ubung\\\r\n"), std::string::npos) << "no look-alike listed: " << listing;

  ExpectACompletePass(scratch);

  std::wstring exported = wine_test::RegeditExport(kEditionKey);
  EXPECT_NE(exported.find(ExportedLine(L"FolderPath", oldFolder) + L"\r\n"), std::wstring::npos)
      << wine_test::Utf8(exported);
  EXPECT_NE(exported.find(ExportedLine(L"InstallPath", oldFolder + L"EF95.EXE") + L"\r\n"),
            std::wstring::npos)
      << wine_test::Utf8(exported);
  ExpectTheLinesOnTheClearedScreen({kNotThereLine});
}

// In code page 932 a current folder's letters take two bytes each: one of 141
// letters is 282 bytes from GetCurrentDirectoryA, more than MAX_PATH, yet
// fewer than MAX_PATH characters, which is what Windows counts. The pass runs.
TEST(InCodePage932, ACurrentFolderOfDoubleByteLettersBeyond260BytesRunsThePass) {
  if (GetACP() != 932) GTEST_SKIP() << "not code page 932: run under wine-run --locale ja_JP.UTF-8";
  wine_test::ListingToolFirst listingTool;
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder");
  wine_test::MakeRecordedFolder("C:\\Games\\Ironholder");
  ScratchDir scratch;
  // Three names of 47 letters (亜): a POSIX name holds at most 255 bytes of UTF-8.
  std::string folder = scratch.File("");
  for (int part = 0; part < 3; ++part) {
    for (int letter = 0; letter < 47; ++letter) folder += "\x88\x9F";
    folder += '\\';
    if (!CreateDirectoryA(folder.c_str(), nullptr)) {
      GTEST_SKIP() << "no folder outside ASCII: the locale ja_JP.UTF-8 is not installed";
    }
  }
  ASSERT_GT(folder.size(), 282u);
  CopyFileA((wine_test::BinDir() + "\\KNXSETUP.EXE").c_str(), (folder + "KNXSETUP.EXE").c_str(),
            FALSE);
  wine_test::FillScreen('#', kTextAttribute, {10, 5});
  EXPECT_EQ(wine_test::RunOnConsole(wine_test::HandoverProgram(), "handover.exe", folder, ""), 0u);
  ExpectTheLinesOnTheClearedScreen({});
  std::ifstream master(folder + "_EF95.LCF", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(master), {}), kLauncherFile);
  DWORD type = 0;
  std::string data;
  ASSERT_TRUE(wine_test::QueryValue(kEditionKey, "FolderPath", &type, &data));
  EXPECT_EQ(data, std::string("C:\\Games\\Ironholder") + '\0');
}

using DoubleBytePage = WithTheListingTool<NonAsciiCase>;

// Under East Asian Windows (wine-run --locale: 932 or 950, the console's page
// and the ANSI one alike), a folder ending in a letter whose trail byte is
// 0x5C, the backslash's byte (能 and 表 in 932, 功 in 950), is registered
// exactly, with or without a trailing backslash: reg.exe reads its command
// line as Unicode, where that byte is no backslash, and a wrongly doubled one
// would have it take the closing quote into the data and ask whether to
// overwrite. A folder cut inside a letter by the listing's 200 columns is
// only the start of the recorded one: not written, and said so.
TEST_P(DoubleBytePage, RegistersTheFolderExactlyOrRefusesItWithoutWaiting) {
  ASSERT_TRUE(GetACP() == 932 || GetACP() == 950) << "ANSI page " << GetACP();
  ASSERT_EQ(GetConsoleOutputCP(), GetACP());
  ExpectRegisteredAsRecordedOrRefused(GetParam());
}

// The line of a folder longer than line 5 keeps, as the cleared screen shows it.
constexpr const char* kFolderCutLine =
    "The folder the other product recorded is too long to be read from reg.exe's\r\n"
    "listing: FolderPath and InstallPath were not written";

// 175 letters after "C:\", then 能: its lead byte is the listing's column 200.
const std::wstring kCutInsideALetter = L"C:\\" + std::wstring(175, L'g') + L"\u80fd";

INSTANTIATE_TEST_SUITE_P(
    Folders, DoubleBytePage,
    testing::Values(NonAsciiCase{"EndsInNou", L"C:\\Games\\\u6a5f\u80fd", true},
                    NonAsciiCase{"EndsInNouAndABackslash", L"C:\\Games\\\u6a5f\u80fd\\", true},
                    NonAsciiCase{"EndsInHyou", L"C:\\Games\\\u8868", true},
                    NonAsciiCase{"EndsInHyouAndABackslash", L"C:\\Games\\\u8868\\", true},
                    NonAsciiCase{"EndsInGong", L"C:\\\u904a\u6232\\\u6210\u529f", true},
                    NonAsciiCase{"EndsInGongAndABackslash", L"C:\\\u904a\u6232\\\u6210\u529f\\", true},
                    NonAsciiCase{"CutInsideALetter", kCutInsideALetter.c_str(), false,
                                 kFolderCutLine}),
    ByLabel<NonAsciiCase>);

// A folder named tsl_temp.txt keeps the query's output out and the file from
// being opened: the message and its cause stand in the top-left cell of the
// cleared screen, the exit code is 1, and nothing else has happened, every
// cell in the console's start-up `attribute`. Returns what reached standard
// output when `redirected` sends it to a file.
std::string ExpectTheMessageWithTheListingInTheWay(bool redirected,
                                                   WORD attribute = kTextAttribute) {
  wine_test::DeleteKey(kEditionKey);
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder");
  ScratchDir scratch;
  EXPECT_TRUE(CreateDirectoryA(scratch.File("tsl_temp.txt").c_str(), nullptr));
  Prepare(scratch, attribute);
  TempFolder outside;

  EXPECT_EQ(RunHandover(scratch, redirected ? outside.File("stdout.txt") : ""), 1u);

  // The folder can't be opened as a file: Windows error 5, access denied.
  ExpectTheLinesOnTheClearedScreen(
      {"Error opening file tsl_temp.txt",
       "The registry query ran, but its listing could not be opened: I/O error 5"},
      attribute);
  EXPECT_FALSE(wine_test::Exists(scratch.File("_EF95.LCF")));
  EXPECT_FALSE(wine_test::Exists(scratch.File("EF95.LCF")));
  EXPECT_FALSE(wine_test::Exists(scratch.File("setup.log")));
  EXPECT_FALSE(wine_test::KeyExists(kEditionKey));
  return redirected ? outside.Read("stdout.txt") : "";
}

class TemporaryFileInTheWay : public testing::TestWithParam<bool> {};

// With standard output redirected the tool still finds the console, and the
// file receives nothing at all: not the message, and nothing from the query's
// interpreter either, which reports its failed redirection on standard error.
TEST_P(TemporaryFileInTheWay, EndsWithTheMessageInTheTopLeftCell) {
  EXPECT_EQ(ExpectTheMessageWithTheListingInTheWay(GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(StandardOutput, TemporaryFileInTheWay, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                           return param.param ? "RedirectedToAFile" : "OnTheConsole";
                         });

// A console in white on blue (0x1F) when the tool starts: the clear and the
// message keep the whole attribute, background bits and all.
TEST(PassUnderWine, KeepsTheStartUpAttributeForTheClearAndTheMessage) {
  ExpectTheMessageWithTheListingInTheWay(false, 0x1F);
}

struct LiveCopyCase {
  const char* label;
  bool readOnly;       // else held open by the running launcher, which reads it
  bool folderListed;   // false: Wine's reg.exe, whose listing gives no folder
};

void PrintTo(const LiveCopyCase& liveCase, std::ostream* out) { *out << liveCase.label; }

class LiveCopyThatCannotBeDeleted : public testing::TestWithParam<LiveCopyCase> {};

// A live copy that del refuses (read-only, as a copy from a CD keeps it, or
// held open by the launcher): cmd.exe's copy would then ask whether to
// overwrite it and wait for an answer, which never comes here (standard input
// a pipe that gives nothing). The pass leaves the copy out, so it ends, keeps
// the old live copy whole (Wine's copy, which never asks, would replace it),
// starts the setup tool and says why the live copy was not replaced.
TEST_P(LiveCopyThatCannotBeDeleted, IsKeptWholeAndThePassNeverWaitsForAnAnswer) {
  const LiveCopyCase& liveCase = GetParam();
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder\\");
  wine_test::MakeRecordedFolder("C:\\Games\\Ironholder\\");
  ScratchDir scratch;
  const std::string old = "RUN = . old.dat\r\n";
  scratch.Write("EF95.LCF", old);
  HANDLE launcher = INVALID_HANDLE_VALUE;
  if (liveCase.readOnly) {
    ASSERT_TRUE(SetFileAttributesA(scratch.File("EF95.LCF").c_str(), FILE_ATTRIBUTE_READONLY));
  } else {
    launcher = CreateFileA(scratch.File("EF95.LCF").c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(launcher, INVALID_HANDLE_VALUE);
  }
  Prepare(scratch);
  HANDLE input = wine_test::InputThatNeverComes();
  DWORD code = 0;
  {
    std::unique_ptr<wine_test::ListingToolFirst> listingTool;
    if (liveCase.folderListed) listingTool = std::make_unique<wine_test::ListingToolFirst>();
    code = wine_test::RunOnConsole(wine_test::HandoverProgram(), "handover.exe", scratch.File(""),
                                   "", input, 60000);
  }
  if (launcher != INVALID_HANDLE_VALUE) CloseHandle(launcher);

  ASSERT_NE(code, 0xFFFFFFFFu) << "the pass has not ended within a minute";
  EXPECT_EQ(code, liveCase.folderListed ? 0u : wine_test::kFolderNeverFoundExit);
  EXPECT_EQ(scratch.Read("EF95.LCF"), old);
  EXPECT_EQ(scratch.Read("_EF95.LCF"), kLauncherFile);
  ASSERT_TRUE(wine_test::WaitForLines(scratch.File("setup.log"), 1, 20.0));
  std::vector<std::string> lines;
  if (!liveCase.folderListed) lines.push_back(kNoFolderLine);
  lines.push_back("EF95.LCF could not be deleted (read-only or in use), so it was not replaced");
  ExpectTheLinesOnTheClearedScreen(lines);
  ExpectDword("VexwallInstalled");
  EXPECT_EQ(HasValue("FolderPath"), liveCase.folderListed);
  SetFileAttributesA(scratch.File("EF95.LCF").c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, LiveCopyThatCannotBeDeleted,
    testing::Values(LiveCopyCase{"ReadOnly", true, true}, LiveCopyCase{"HeldOpen", false, true},
                    LiveCopyCase{"ReadOnlyAndNoFolder", true, false}),
    ByLabel<LiveCopyCase>);

struct InterpreterCase {
  const char* label;
  const char* comspec;  // null: not set
  const char* cause;
};

void PrintTo(const InterpreterCase& interpreterCase, std::ostream* out) {
  *out << interpreterCase.label;
}

class QueryThatCannotRun : public testing::TestWithParam<InterpreterCase> {};

// Where the query can't run, "Error opening file tsl_temp.txt" stays as it
// was, and a second line says why; nothing else happens, and the exit code is 1.
TEST_P(QueryThatCannotRun, EndsWithTheMessageAndItsCause) {
  const InterpreterCase& interpreterCase = GetParam();
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder\\");
  ScratchDir scratch;
  Prepare(scratch);
  {
    wine_test::ScopedVariable comspec("COMSPEC", interpreterCase.comspec);
    EXPECT_EQ(RunHandover(scratch), 1u);
  }
  ExpectTheLinesOnTheClearedScreen({"Error opening file tsl_temp.txt", interpreterCase.cause});
  EXPECT_FALSE(wine_test::KeyExists(kEditionKey));
  EXPECT_FALSE(wine_test::Exists(scratch.File("_EF95.LCF")));
  EXPECT_FALSE(wine_test::Exists(scratch.File("setup.log")));
}

INSTANTIATE_TEST_SUITE_P(
    Interpreters, QueryThatCannotRun,
    testing::Values(
        InterpreterCase{"ComspecNotSet", nullptr,
                        "COMSPEC is not set, so the registry query could not run"},
        InterpreterCase{"ComspecNamesNoProgram", "C:\\windows\\no-such-interpreter.exe",
                        "The interpreter named by COMSPEC could not be started: Windows error 2"}),
    ByLabel<InterpreterCase>);

// True when the screen shows the tool's text `text`: its first line from
// anywhere (wrapping where it starts late in a row), each next one from the
// start of the row after the one the line before ended in.
bool ScreenShows(const std::string& text) {
  std::vector<std::string> rows = wine_test::ReadScreen().rows;
  std::string cells;
  for (const std::string& row : rows) cells += row;
  std::size_t width = rows[0].size();
  std::vector<std::string> lines = TextLines(text);
  for (std::size_t at = cells.find(lines[0]); at != std::string::npos;
       at = cells.find(lines[0], at + 1)) {
    std::size_t end = at + lines[0].size();
    bool shown = true;
    for (std::size_t i = 1; shown && i < lines.size(); ++i) {
      std::size_t start = ((end + width - 1) / width) * width;
      shown = cells.compare(start, lines[i].size(), lines[i]) == 0;
      end = start + lines[i].size();
    }
    if (shown) return true;
  }
  return false;
}

// Makes the network folder \\srv\share, which Wine keeps in the prefix as
// dosdevices/unc/srv/share, with the setup tool in it; its path.
std::string MakeNetworkFolder() {
  char prefix[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  // Wine's drive Z: is the root folder.
  std::string folder = std::string("Z:") + prefix;
  for (char& c : folder) c = c == '/' ? '\\' : c;
  for (const char* part : {"\\dosdevices\\unc", "\\srv", "\\share"}) {
    folder += part;
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  const std::string share = "\\\\srv\\share";
  CopyFileA((wine_test::BinDir() + "\\KNXSETUP.EXE").c_str(), (share + "\\KNXSETUP.EXE").c_str(),
            FALSE);
  return share;
}

// Started in a network folder, where cmd.exe would run every command in the
// Windows folder instead: before any command and before its lock, the pass
// says to run it from a folder with a drive letter, and ends with 1.
TEST(PassUnderWine, RefusesANetworkFolderBeforeAnyCommand) {
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder\\");
  std::string share = MakeNetworkFolder();
  ASSERT_TRUE(wine_test::Exists(share + "\\KNXSETUP.EXE")) << "no network folder " << share;
  wine_test::FillScreen('#', kTextAttribute, {10, 5});
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);

  // Wine starts a program given a network folder to start in in the Windows
  // folder instead, but one that inherits it as its current folder runs there.
  char own[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, own);
  ASSERT_TRUE(SetCurrentDirectoryA(share.c_str()));
  DWORD code = wine_test::RunOnConsole(wine_test::HandoverProgram(), "handover.exe", "");
  SetCurrentDirectoryA(own);

  EXPECT_EQ(code, 1u);

  EXPECT_TRUE(ScreenShows("This is a network folder, where cmd.exe can't run commands:\r\n"
                          "run handover from a folder with a drive letter"));
  for (const std::string& left :
       {share + "\\_EF95.LCK", share + "\\tsl_temp.txt", share + "\\_EF95.LCF",
        share + "\\setup.log", std::string(windows) + "\\tsl_temp.txt",
        std::string(windows) + "\\_EF95.LCF"}) {
    EXPECT_FALSE(wine_test::Exists(left)) << left;
  }
  EXPECT_FALSE(wine_test::KeyExists(kEditionKey));
}

constexpr const char* kValuesNotWrittenLine =
    "The edition's values under HKEY_LOCAL_MACHINE could not all be written, most\r\n"
    "likely for want of administrator rights: run handover as an administrator";
constexpr const char* kSetupNotStartedLine = "The setup tool KNXSETUP.EXE could not be started";

// Wine's reg.exe never lacks rights; the tests' registry tool that refuses
// every add as reg.exe does without administrator rights ("ERROR: Access is
// denied.", exit code 1) stands in for it. The rest of the pass is done, the
// exit code stays 0, and the cleared screen says the values were not written.
TEST(PassUnderWine, WhereRegExeMayNotWriteThePassSaysSoAfterTheFinalClear) {
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder");
  wine_test::MakeRecordedFolder("C:\\Games\\Ironholder");
  wine_test::ListingToolFirst refusingTool(true);
  ScratchDir scratch;
  Prepare(scratch);
  EXPECT_EQ(RunHandover(scratch), 0u);
  ExpectTheLinesOnTheClearedScreen({kValuesNotWrittenLine});
  ExpectLauncherFilesAndOneSetupStart(scratch);
  EXPECT_FALSE(wine_test::KeyExists(kEditionKey));
}

// Without KNXSETUP.EXE Wine's start ends with exit code 1: the rest of the
// pass is done, the exit code stays 0, and the cleared screen says so.
TEST(PassUnderWine, WithoutASetupToolThePassSaysSoAfterTheFinalClear) {
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder");
  wine_test::MakeRecordedFolder("C:\\Games\\Ironholder");
  wine_test::ListingToolFirst listingTool;
  ScratchDir scratch;
  wine_test::FillScreen('#', kTextAttribute, {10, 5});
  EXPECT_EQ(RunHandover(scratch), 0u);
  ExpectTheLinesOnTheClearedScreen({kSetupNotStartedLine});
  EXPECT_EQ(scratch.Read("_EF95.LCF"), kLauncherFile);
  EXPECT_EQ(scratch.Read("EF95.LCF"), kLauncherFile);
  ExpectDword("VexwallInstalled");
  EXPECT_TRUE(HasValue("FolderPath"));
}

// A master that exists is left as it is and is what the live copy receives
// (with Wine's reg.exe, so no folder is found).
TEST(PassUnderWine, KeepsAnExistingMasterAndCopiesIt) {
  ScratchDir scratch;
  const std::string edited = "RUN = . edited.dat\r\n";
  scratch.Write("_EF95.LCF", edited);
  scratch.Write("EF95.LCF", "stale\r\n");
  Prepare(scratch);

  EXPECT_EQ(RunHandover(scratch), wine_test::kFolderNeverFoundExit);

  EXPECT_EQ(scratch.Read("_EF95.LCF"), edited);
  EXPECT_EQ(scratch.Read("EF95.LCF"), edited);
  EXPECT_FALSE(wine_test::Exists(scratch.File("_EF95.LCH")));
  ASSERT_TRUE(wine_test::WaitForLines(scratch.File("setup.log"), 1, 20.0));
}

// A second run gives the same files and starts the setup tool once more
// (with Wine's reg.exe, so no folder is found).
TEST(PassUnderWine, SecondRunGivesTheSameFilesAndStartsTheSetupAgain) {
  ScratchDir scratch;
  Prepare(scratch);
  EXPECT_EQ(RunHandover(scratch), wine_test::kFolderNeverFoundExit);
  ASSERT_TRUE(wine_test::WaitForLines(scratch.File("setup.log"), 1, 20.0));

  EXPECT_EQ(RunHandover(scratch), wine_test::kFolderNeverFoundExit);

  ASSERT_TRUE(wine_test::WaitForLines(scratch.File("setup.log"), 2, 20.0));
  Sleep(500);
  EXPECT_EQ(scratch.Read("setup.log"), "started\nstarted\n");
  EXPECT_EQ(scratch.Read("_EF95.LCF"), kLauncherFile);
  EXPECT_EQ(scratch.Read("EF95.LCF"), kLauncherFile);
}

// Fills the file system of `path` up with that one file, to the last byte.
void FillDisk(const std::string& path) {
  HANDLE filler = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(filler, INVALID_HANDLE_VALUE);
  static char block[4096] = {};
  DWORD written = 0;
  for (DWORD size : {DWORD{sizeof block}, DWORD{1}}) {
    while (WriteFile(filler, block, size, &written, nullptr) && written == size) {
    }
  }
  CloseHandle(filler);
}

// On a full disk (a small tmpfs that tests/wine/full_disk.sh mounts, named
// by HANDOVER_FULL_DISK) with Wine's cmd.exe, the first pass publishes no
// half master; once space is freed the next leaves everything whole.
TEST(FullDiskUnderWine, PublishesNoHalfFileAndHealsOnceSpaceIsFreed) {
  char disk[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableA("HANDOVER_FULL_DISK", disk, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) GTEST_SKIP() << "no full-disk folder (full_disk.sh)";
  wine_test::ListingToolFirst listingTool;
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder");
  wine_test::MakeRecordedFolder("C:\\Games\\Ironholder");
  for (bool masterThere : {false, true}) {
    SCOPED_TRACE(masterThere ? "a master and no live copy" : "a first run");
    wine_test::DeleteKey(kEditionKey);
    std::string folder = std::string(disk) + (masterThere ? "\\with-master" : "\\first-run");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA((wine_test::BinDir() + "\\KNXSETUP.EXE").c_str(),
                          (folder + "\\KNXSETUP.EXE").c_str(), FALSE));
    auto read = [&](const char* name) {
      std::ifstream in(folder + "\\" + name, std::ios::binary);
      return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    auto wholeOrMissing = [&](const char* name) {
      return !wine_test::Exists(folder + "\\" + name) || read(name) == kLauncherFile;
    };
    if (masterThere) {
      std::ofstream(folder + "\\_EF95.LCF", std::ios::binary) << kLauncherFile;
    }
    FillDisk(std::string(disk) + "\\filler");

    // The query's listing is empty on the full disk: no folder is found.
    EXPECT_EQ(wine_test::RunOnConsole(wine_test::HandoverProgram(), "handover.exe", folder),
              wine_test::kFolderNeverFoundExit);
    // Wine's copy leaves an empty live copy there, which the next pass replaces.
    EXPECT_TRUE(wholeOrMissing("_EF95.LCF")) << read("_EF95.LCF").size() << " bytes";

    ASSERT_TRUE(DeleteFileA((std::string(disk) + "\\filler").c_str()));
    EXPECT_EQ(wine_test::RunOnConsole(wine_test::HandoverProgram(), "handover.exe", folder), 0u);
    EXPECT_EQ(read("_EF95.LCF"), kLauncherFile);
    EXPECT_EQ(read("EF95.LCF"), kLauncherFile);
    EXPECT_FALSE(wine_test::Exists(folder + "\\_EF95.LCH"));
    ExpectDword("ShardlineInstalled");
    ExpectDword("VexwallInstalled");
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(wine_test::QueryValue(kEditionKey, "FolderPath", &type, &data));
    EXPECT_EQ(data, std::string("C:\\Games\\Ironholder") + '\0');
    ASSERT_TRUE(wine_test::QueryValue(kEditionKey, "InstallPath", &type, &data));
    EXPECT_EQ(data, std::string("C:\\Games\\Ironholder\\EF95.EXE") + '\0');
  }
}

// In a 64-bit prefix (tests/wine/CMakeLists.txt runs it so), where the other
// product, a 32-bit program too, recorded its folder in the 32-bit view: the
// 32-bit interpreter and registry tool read and write that view, so the four
// values land under WOW6432Node, as the 64-bit regedit.exe exports them, and
// none in the 64-bit view.
TEST(In64BitWindows, ThePassWritesItsValuesInThe32BitViewOnly) {
  BOOL wow64 = FALSE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
  ASSERT_TRUE(wow64) << "not a 64-bit prefix: run with wine-run --win64";
  wine_test::ListingToolFirst listingTool;
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder\\", KEY_WOW64_32KEY);
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\The 64-bit View\\", KEY_WOW64_64KEY);
  wine_test::MakeRecordedFolder("C:\\Games\\Ironholder\\");
  wine_test::MakeRecordedFolder("C:\\The 64-bit View\\");
  ScratchDir scratch;
  ExpectACompletePass(scratch);
  ExpectTheLinesOnTheClearedScreen({});
  EXPECT_FALSE(wine_test::KeyExists(kEditionKey, KEY_WOW64_64KEY));
  std::wstring native = wine_test::RegeditExport(std::string(kEditionKey));
  std::wstring wow = wine_test::RegeditExport(
      std::string("SOFTWARE\\WOW6432Node") + (kEditionKey + std::strlen("SOFTWARE")));
  EXPECT_EQ(native.find(L"Kessmoor"), std::wstring::npos) << wine_test::Utf8(native);
  for (const std::wstring& line :
       {ExportedLine(L"FolderPath", L"C:\\Games\\Ironholder\\"),
        ExportedLine(L"InstallPath", L"C:\\Games\\Ironholder\\\\EF95.EXE"),
        std::wstring(L"\"ShardlineInstalled\"=dword:00000001"),
        std::wstring(L"\"VexwallInstalled\"=dword:00000001")}) {
    EXPECT_NE(wow.find(line + L"\r\n"), std::wstring::npos) << wine_test::Utf8(line) << " in\n"
                                                           << wine_test::Utf8(wow);
  }
}

// Writes `bytes` into `name` and gives it the read-only attribute; false when
// it still opens for writing, as it does for root under Wine.
bool WriteReadOnly(const ScratchDir& scratch, const std::string& name, const std::string& bytes) {
  scratch.Write(name, bytes);
  if (!SetFileAttributesA(scratch.File(name).c_str(), FILE_ATTRIBUTE_READONLY)) return false;
  HANDLE writer = CreateFileA(scratch.File(name).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  return writer == INVALID_HANDLE_VALUE;
}

// Run as a user who is not root (tests/wine/CMakeLists.txt runs it so; as
// root Wine lets a redirection replace a read-only file): a read-only
// tsl_temp.txt left from an earlier run, naming another folder on line 5,
// can't be replaced by the query's listing. The pass says so and what to do,
// ends with 1 before any command, and the leftover is never registered.
TEST(AsAUserWhoIsNotRoot, ALeftoverReadOnlyListingIsNeverRegistered) {
  ScratchDir scratch;
  const std::string leftover =
      "\r\n! REG.EXE VERSION 3.0\r\n\r\nHKEY_LOCAL_MACHINE\\" + std::string(kSourceKey) +
      "\r\n    ef_folder\tREG_SZ\tD:\\Stale\\\r\n\r\n";
  ASSERT_TRUE(WriteReadOnly(scratch, "tsl_temp.txt", leftover))
      << "a read-only file opens for writing: run as a user who is not root";
  wine_test::ListingToolFirst listingTool;
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder\\");
  Prepare(scratch);

  EXPECT_EQ(RunHandover(scratch), 1u);

  EXPECT_TRUE(ScreenShows("tsl_temp.txt is left from an earlier run and can't be replaced: "
                          "delete it\r\n(or clear its read-only attribute) and run handover again"));
  EXPECT_FALSE(wine_test::KeyExists(kEditionKey));
  EXPECT_FALSE(wine_test::Exists(scratch.File("_EF95.LCF")));
  EXPECT_FALSE(wine_test::Exists(scratch.File("setup.log")));
  EXPECT_EQ(scratch.Read("tsl_temp.txt"), leftover);
  SetFileAttributesA(scratch.File("tsl_temp.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Run as a user who is not root, as above: a read-only _EF95.LCH that holds
// the whole master (a copy from a CD keeps the attribute) can't take the echo
// lines, but it is read as it stands, not opened for writing, and published.
TEST(AsAUserWhoIsNotRoot, AReadOnlyBuildFileHoldingTheWholeMasterIsPublished) {
  ScratchDir scratch;
  ASSERT_TRUE(WriteReadOnly(scratch, "_EF95.LCH", kLauncherFile))
      << "a read-only file opens for writing: run as a user who is not root";
  wine_test::ListingToolFirst listingTool;
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder\\");
  wine_test::MakeRecordedFolder("C:\\Games\\Ironholder\\");
  Prepare(scratch);

  EXPECT_EQ(RunHandover(scratch), 0u);

  ExpectTheLinesOnTheClearedScreen({});
  ExpectLauncherFilesAndOneSetupStart(scratch);
  SetFileAttributesA(scratch.File("_EF95.LCF").c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesA(scratch.File("EF95.LCF").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A tsl_temp.txt left from an earlier run, naming a folder that is there,
// held without sharing by another program (hold_file.exe) from before the
// pass: cmd.exe's ">" can't replace it while it is held, and the listing's
// own retries would read it once the holder lets go. Held for a moment, the
// pass waits it out and registers the folder the query lists; held for
// longer than 2 s, it says another program holds the leftover and ends with
// 1 before any command. The earlier folder is never registered.
TEST(PassUnderWine, AHeldLeftoverListingIsNeverRegistered) {
  wine_test::MakeRecordedFolder("C:\\Old\\");
  wine_test::MakeRecordedFolder("C:\\Games\\Ironholder\\");
  for (const char* holdMilliseconds : {"10000", "300"}) {
    SCOPED_TRACE(std::string("held for ") + holdMilliseconds + " ms");
    bool lasts = std::strcmp(holdMilliseconds, "10000") == 0;
    ScratchDir scratch;
    TempFolder outside;
    const std::string leftover =
        "\r\n! REG.EXE VERSION 3.0\r\n\r\nHKEY_LOCAL_MACHINE\\" + std::string(kSourceKey) +
        "\r\n    ef_folder\tREG_SZ\tC:\\Old\\\r\n\r\n";
    scratch.Write("tsl_temp.txt", leftover);
    wine_test::ListingToolFirst listingTool;
    wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder\\");
    Prepare(scratch);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    HANDLE holder = wine_test::Start(
        wine_test::BinDir() + "\\hold_file.exe",
        "hold_file.exe tsl_temp.txt " + std::string(holdMilliseconds) + " " + outside.File("ready"),
        scratch.File(""), startup);
    ASSERT_NE(holder, nullptr);
    for (int i = 0; i < 200 && !wine_test::Exists(outside.File("ready")); ++i) Sleep(50);
    ASSERT_TRUE(wine_test::Exists(outside.File("ready")));

    DWORD code = RunHandover(scratch);
    EXPECT_EQ(wine_test::WaitForExit(holder, 20000), 0u);

    if (!lasts) {
      EXPECT_EQ(code, 0u);
      ExpectTheLinesOnTheClearedScreen({});
      ExpectLauncherFilesAndOneSetupStart(scratch);
      DWORD type = 0;
      std::string data;
      ASSERT_TRUE(wine_test::QueryValue(kEditionKey, "FolderPath", &type, &data));
      EXPECT_EQ(data, std::string("C:\\Games\\Ironholder\\") + '\0');
      continue;
    }
    EXPECT_EQ(code, 1u);
    EXPECT_TRUE(ScreenShows("tsl_temp.txt is left from an earlier run and another program holds "
                            "it open:\r\nclose that program, delete tsl_temp.txt and run handover "
                            "again"));
    EXPECT_FALSE(wine_test::KeyExists(kEditionKey));
    EXPECT_FALSE(wine_test::Exists(scratch.File("setup.log")));
    EXPECT_EQ(scratch.Read("tsl_temp.txt"), leftover);
  }
}

// A hidden or system tsl_temp.txt left from an earlier run: Wine's cmd.exe
// would replace it, but CreateFile's documentation has CREATE_ALWAYS with
// FILE_ATTRIBUTE_NORMAL refuse it, as cmd.exe's ">" opens its file. The pass
// reads the attributes as Wine keeps them, names them, ends with 1 before any
// command, and the leftover is never registered.
TEST(PassUnderWine, AHiddenOrSystemLeftoverListingIsNeverRegistered) {
  struct Case {
    DWORD attributes;
    const char* clearLine;
  };
  for (Case c : {Case{FILE_ATTRIBUTE_HIDDEN, "(or clear its hidden attribute)"},
                 Case{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
                      "(or clear its hidden and system attributes)"}}) {
    ScratchDir scratch;
    const std::string leftover =
        "\r\n! REG.EXE VERSION 3.0\r\n\r\nHKEY_LOCAL_MACHINE\\" + std::string(kSourceKey) +
        "\r\n    ef_folder\tREG_SZ\tD:\\Stale\\\r\n\r\n";
    scratch.Write("tsl_temp.txt", leftover);
    ASSERT_TRUE(SetFileAttributesA(scratch.File("tsl_temp.txt").c_str(), c.attributes));
    wine_test::ListingToolFirst listingTool;
    wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder\\");
    Prepare(scratch);

    EXPECT_EQ(RunHandover(scratch), 1u) << c.clearLine;

    EXPECT_TRUE(ScreenShows("tsl_temp.txt is left from an earlier run and can't be replaced: "
                            "delete it\r\n" + std::string(c.clearLine) +
                            " and run handover again"));
    EXPECT_FALSE(wine_test::KeyExists(kEditionKey));
    EXPECT_FALSE(wine_test::Exists(scratch.File("setup.log")));
    EXPECT_EQ(scratch.Read("tsl_temp.txt"), leftover);
    SetFileAttributesA(scratch.File("tsl_temp.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// The second line of a refused planted file.
std::string DeleteLine(const std::string& name) {
  return "delete " + name + " and run handover again";
}

struct PlantedProgramCase {
  const char* label;
  const char* name;  // what the program is planted as
  bool batch;        // a batch file rather than a copy of the tests' setup tool
};

void PrintTo(const PlantedProgramCase& plantedCase, std::ostream* out) {
  *out << plantedCase.label;
}

class PlantedRegistryTool : public testing::TestWithParam<PlantedProgramCase> {};

// A program another user planted in the game folder, which Wine's cmd.exe, as
// Windows', runs for "reg.exe" with the pass's rights before the one on PATH:
// "reg.exe" itself, or it with an extension of PATHEXT appended. Here it is
// the tests' setup tool, which logs each start in setup.log, or a batch file
// that logs into planted.log. Before any command the pass names it and ends
// with 1: nothing logged, no value, no launcher file.
TEST_P(PlantedRegistryTool, NeverRuns) {
  const PlantedProgramCase& plantedCase = GetParam();
  ScratchDir scratch;
  if (plantedCase.batch) {
    scratch.Write(plantedCase.name, "@echo ran>>planted.log\r\n");
  } else {
    ASSERT_TRUE(CopyFileA((wine_test::BinDir() + "\\KNXSETUP.EXE").c_str(),
                          scratch.File(plantedCase.name).c_str(), FALSE));
  }
  Prepare(scratch);

  EXPECT_EQ(RunHandover(scratch), 1u);

  EXPECT_TRUE(ScreenShows(
      "This folder holds a program that cmd.exe would run in place of reg.exe:\r\n" +
      DeleteLine(plantedCase.name)));
  EXPECT_FALSE(wine_test::Exists(scratch.File("setup.log")));
  EXPECT_FALSE(wine_test::Exists(scratch.File("planted.log")));
  EXPECT_FALSE(wine_test::KeyExists(kEditionKey));
  for (const char* name : {"_EF95.LCH", "_EF95.LCF", "EF95.LCF", "_EF95.LCK", "tsl_temp.txt"}) {
    EXPECT_FALSE(wine_test::Exists(scratch.File(name))) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedRegistryTool,
    testing::Values(PlantedProgramCase{"RegExe", "reg.exe", false},
                    PlantedProgramCase{"RegExeExe", "reg.exe.exe", false},
                    PlantedProgramCase{"RegExeBat", "reg.exe.bat", true}),
    ByLabel<PlantedProgramCase>);

struct HardLinkCase {
  const char* label;
  const char* name;  // the name the pass uses that is a hard link
};

void PrintTo(const HardLinkCase& linkCase, std::ostream* out) { *out << linkCase.label; }

class HardLinkedName : public testing::TestWithParam<HardLinkCase> {};

// A name the pass uses made a hard link to another user's file outside the
// folder: the query's ">" would write the listing into it, the build commands
// the launcher bytes, copy would put it into the live copy, which the
// folder's users can read. Before any command the pass names it and ends
// with 1: the file outside byte for byte as it was, no live copy, no value.
TEST_P(HardLinkedName, LeadsNoCommandOutsideTheFolder) {
  const std::string name = GetParam().name;
  ScratchDir scratch;
  TempFolder outside;
  const std::string secret = "another user's file\r\n";
  outside.Write("secret.txt", secret);
  ASSERT_TRUE(CreateHardLinkA(scratch.File(name).c_str(), outside.File("secret.txt").c_str(),
                              nullptr));
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder\\");
  wine_test::MakeRecordedFolder("C:\\Games\\Ironholder\\");
  wine_test::ListingToolFirst listingTool;
  Prepare(scratch);

  EXPECT_EQ(RunHandover(scratch), 1u);

  EXPECT_TRUE(ScreenShows(
      "A file the pass uses in this folder is a symbolic link, junction or hard link:\r\n" +
      DeleteLine(name)));
  EXPECT_EQ(outside.Read("secret.txt"), secret);
  if (name != "EF95.LCF") {
    EXPECT_FALSE(wine_test::Exists(scratch.File("EF95.LCF")));
  }
  EXPECT_FALSE(wine_test::Exists(scratch.File("setup.log")));
  EXPECT_FALSE(wine_test::KeyExists(kEditionKey));
}

INSTANTIATE_TEST_SUITE_P(
    Names, HardLinkedName,
    testing::Values(HardLinkCase{"Listing", "tsl_temp.txt"}, HardLinkCase{"BuildFile", "_EF95.LCH"},
                    HardLinkCase{"Master", "_EF95.LCF"}, HardLinkCase{"LiveCopy", "EF95.LCF"},
                    HardLinkCase{"LockFile", "_EF95.LCK"}),
    ByLabel<HardLinkCase>);

struct LauncherNameCase {
  const char* label;
  const char* name;  // the launcher name a folder has
  bool masterMade;   // whether the pass still builds the master
};

void PrintTo(const LauncherNameCase& nameCase, std::ostream* out) { *out << nameCase.label; }

class FolderWithALauncherName : public testing::TestWithParam<LauncherNameCase> {};

// A folder named _EF95.LCH, _EF95.LCF or EF95.LCF: Wine's cmd.exe, as
// Windows', asks "...\EF95.LCF\*, Are you sure (Y/N)?" before its del deletes
// the files in a folder, and waits for an answer that never comes here; its
// copy of the folder _EF95.LCF writes the folder's files onto the live copy.
// The pass runs neither del nor copy, ends, keeps the old live copy and the
// folder's files, starts the setup tool and names the folder in the way.
TEST_P(FolderWithALauncherName, KeepsTheOldLiveCopyAndSaysWhy) {
  const LauncherNameCase& nameCase = GetParam();
  const std::string name = nameCase.name;
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder\\");
  wine_test::MakeRecordedFolder("C:\\Games\\Ironholder\\");
  ScratchDir scratch;
  ASSERT_TRUE(CreateDirectoryA(scratch.File(name).c_str(), nullptr));
  scratch.Write(name + "\\a.txt", "one");
  scratch.Write(name + "\\b.txt", "two");
  const std::string old = "RUN = . old.dat\r\n";
  bool oldLiveCopy = name != "EF95.LCF";
  if (oldLiveCopy) scratch.Write("EF95.LCF", old);
  Prepare(scratch);
  HANDLE input = wine_test::InputThatNeverComes();
  DWORD code = 0;
  {
    wine_test::ListingToolFirst listingTool;
    code = wine_test::RunOnConsole(wine_test::HandoverProgram(), "handover.exe", scratch.File(""),
                                   "", input, 60000);
  }
  ASSERT_NE(code, 0xFFFFFFFFu) << "the pass has not ended within a minute";
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(scratch.Read(name + "\\a.txt"), "one");
  EXPECT_EQ(scratch.Read(name + "\\b.txt"), "two");
  if (oldLiveCopy) {
    EXPECT_EQ(scratch.Read("EF95.LCF"), old);
  }
  if (nameCase.masterMade) {
    EXPECT_EQ(scratch.Read("_EF95.LCF"), kLauncherFile);
  }
  ASSERT_TRUE(wine_test::WaitForLines(scratch.File("setup.log"), 1, 20.0));
  std::vector<std::string> lines;
  if (!nameCase.masterMade) lines.push_back("The master launcher file _EF95.LCF could not be made");
  lines.push_back("The live copy EF95.LCF was not replaced: there is a folder named " + name);
  ExpectTheLinesOnTheClearedScreen(lines);
  EXPECT_TRUE(HasValue("FolderPath"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, FolderWithALauncherName,
    testing::Values(LauncherNameCase{"BuildFile", "_EF95.LCH", false},
                    LauncherNameCase{"Master", "_EF95.LCF", false},
                    LauncherNameCase{"LiveCopy", "EF95.LCF", true}),
    ByLabel<LauncherNameCase>);

// Beside a master file the build commands do nothing, so a folder named
// _EF95.LCH is in no command's way: Wine's cmd.exe deletes the old live copy
// and copies the master afresh, and the folder's files stay.
TEST(PassUnderWine, ABuildFileFolderBesideAMasterKeepsNothingFromBeingReplaced) {
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder\\");
  wine_test::MakeRecordedFolder("C:\\Games\\Ironholder\\");
  ScratchDir scratch;
  const std::string master = "RUN = . mine.dat\r\n";
  scratch.Write("_EF95.LCF", master);
  scratch.Write("EF95.LCF", "RUN = . old.dat\r\n");
  ASSERT_TRUE(CreateDirectoryA(scratch.File("_EF95.LCH").c_str(), nullptr));
  scratch.Write("_EF95.LCH\\a.txt", "one");
  Prepare(scratch);
  {
    wine_test::ListingToolFirst listingTool;
    EXPECT_EQ(RunHandover(scratch), 0u);
  }
  ExpectTheLinesOnTheClearedScreen({});
  EXPECT_EQ(scratch.Read("EF95.LCF"), master);
  EXPECT_EQ(scratch.Read("_EF95.LCF"), master);
  EXPECT_EQ(scratch.Read("_EF95.LCH\\a.txt"), "one");
  EXPECT_TRUE(wine_test::WaitForLines(scratch.File("setup.log"), 1, 20.0));
}

// Run once in a prefix set to each Windows version Wine can report (the
// version comes from HKCU\Software\Wine, value Version).
std::string SetWindowsVersion() {
  HKEY key = nullptr;
  char version[64] = {};
  DWORD size = sizeof version - 1;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Wine", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    RegQueryValueExA(key, "Version", nullptr, nullptr, reinterpret_cast<BYTE*>(version), &size);
    RegCloseKey(key);
  }
  return version;
}

TEST(UnderTheSetVersion, GetVersionExAReportsThePlatformOfThatVersion) {
  std::string version = SetWindowsVersion();
  ASSERT_FALSE(version.empty()) << "no Windows version set for this prefix";
  ScratchDir scratch;
  TempFolder outside;
  EXPECT_EQ(wine_test::RunOnConsole(wine_test::BinDir() + "\\clear_probe.exe", "clear_probe.exe",
                                    scratch.File(""), outside.File("probe.txt")),
            0u);
  std::string platform = version == "win95" || version == "win98" ? "platform 1 " : "platform 2 ";
  EXPECT_EQ(outside.Read("probe.txt").rfind(platform, 0), 0u)
      << version << ": " << outside.Read("probe.txt");
}

TEST(UnderTheSetVersion, ThePassCompletes) {
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder");
  ScratchDir scratch;
  ExpectTheWholePassWithWinesRegistryTool(scratch);
}

TEST(UnderTheSetVersion, AListingThatCannotBeOpenedEndsWithTheMessage) {
  ExpectTheMessageWithTheListingInTheWay(false);
}

// From a current folder of 247 characters the full name of tsl_temp.txt
// passes the 259 that MAX_PATH leaves (Naming Files, Paths, and Namespaces),
// on the NT family and the 95 family alike, so cmd.exe's ">" can't open it
// (Wine's still does). Under every version the pass refuses such a folder
// before any command; one of 246 gets its whole pass.
TEST(UnderTheSetVersion, ACurrentFolderOf247CharactersEndsThePassBeforeAnyCommand) {
  wine_test::SetStringValue(kSourceKey, "ef_folder", "C:\\Games\\Ironholder");
  ScratchDir scratch;
  std::string deep = scratch.Path();
  while (deep.size() < 200) {
    deep += "\\folder";
    CreateDirectoryA(deep.c_str(), nullptr);
  }
  for (std::size_t length : {246u, 247u}) {
    SCOPED_TRACE(std::to_string(length) + " characters");
    std::string folder = deep + "\\" + std::string(length - deep.size() - 1, 'x');
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    CopyFileA((wine_test::BinDir() + "\\KNXSETUP.EXE").c_str(),
              (folder + "\\KNXSETUP.EXE").c_str(), FALSE);
    wine_test::FillScreen('#', kTextAttribute, {10, 5});
    DWORD code = wine_test::RunOnConsole(wine_test::HandoverProgram(), "handover.exe", folder, "");
    if (length == 246) {
      EXPECT_EQ(code, wine_test::kFolderNeverFoundExit);
      ExpectTheLinesOnTheClearedScreen({kNoFolderLine});
      std::ifstream master(folder + "\\_EF95.LCF", std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(master), {}), kLauncherFile);
      EXPECT_TRUE(wine_test::WaitForLines(folder + "\\setup.log", 1, 20.0));
      continue;
    }
    EXPECT_EQ(code, 1u);
    EXPECT_TRUE(ScreenShows("This folder's name is too long for cmd.exe (over 246 characters): "
                            "run\r\nhandover from a folder with a shorter name"));
    for (const char* left : {"_EF95.LCK", "tsl_temp.txt", "_EF95.LCF", "setup.log"}) {
      EXPECT_FALSE(wine_test::Exists(folder + "\\" + left)) << left;
    }
  }
}

}  // namespace
