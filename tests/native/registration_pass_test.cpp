// Whole passes with the stand-in interpreter and registry tool: the folder the
// other product recorded ends up registered for the edition byte for byte, or
// the string values are left as they were when the folder can't be quoted,
// has no exact form in the ANSI code page, ends in half a double-byte letter,
// or is not there. The stand-in lists it in the console's code page (437
// unless the case sets another), as reg.exe does. Each case's folder is made
// first, as the other product's installer left it, but where the case says it
// is not.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "e2e_support.h"

namespace {

const std::string kSourceKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quelbrook Media\\QM Games\\Ironholder Warfare The Silver Ledger";
const std::string kEditionKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition";

// A registry text value holding exactly `bytes`, whatever they are.
std::string HexString(const std::string& bytes) {
  std::string text = "hex(1):";
  char pair[4];
  for (char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02x,", static_cast<unsigned char>(c));
    text += pair;
  }
  return text + "00";
}

// The edition's values as an earlier installation left them.
const std::string kOldValues =
    "\"FolderPath\"=\"D:\\\\Old\"\n"
    "\"InstallPath\"=\"D:\\\\Old\\\\EF95.EXE\"\n"
    "\"ShardlineInstalled\"=dword:00000000\n"
    "\"VexwallInstalled\"=dword:00000007\n";

enum class Outcome {
  Registered,  // the string values hold the folder; exit code 0
  Refused,     // the string values stay as they were; exit code 0
  Cut,         // longer than line 5 keeps: the string values stay; exit code 0
  NotFound,    // no folder in the listing: the string values stay; exit code 40
  NotThere,    // made, but Windows finds no folder there: the string values stay; exit code 0
  NotMade,     // never made, so not there: as NotThere
};

struct FolderCase {
  const char* name;
  std::string folder;              // what the other product recorded, in the ANSI code page
  bool recorded;                   // false: the value is missing altogether
  Outcome outcome;
  const char* pages = "437:1252";  // the console's output code page and the ANSI one
};

// Test names and failure messages show the case by its name.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

// The ANSI page of "OEM:ANSI".
unsigned AnsiPage(const char* pages) {
  return static_cast<unsigned>(std::stoul(std::strchr(pages, ':') + 1));
}

class RegistrationPass : public testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override {
    e2e::InstallProgram(e2e::BinPath("fake_setup"), folder.Path(), "KNXSETUP.EXE");
  }

  void Seed(const FolderCase& c) {
    if (c.recorded && !c.folder.empty() && c.folder.find('\0') == std::string::npos &&
        c.outcome != Outcome::NotMade) {
      e2e::MakeRecordedFolder(c.folder, AnsiPage(c.pages));
    }
    std::string text = "REGEDIT4\n\n[" + kSourceKey + "]\n";
    if (c.folder.find('\0') != std::string::npos) {
      ListFolderAhead(c.folder);
    } else if (c.recorded) {
      text += "\"ef_folder\"=" + HexString(c.folder) + "\n";
    }
    text += "\n[" + kEditionKey + "]\n" + kOldValues;
    e2e::WriteFileBytes(Registry(), text);
  }

  // A registry string can't hold a NUL byte, but a listing can: a reg.exe
  // found ahead of the stand-in lists `folder` for the query and hands every
  // other call to the stand-in.
  void ListFolderAhead(const std::string& listed) {
    listingTool = true;
    e2e::InstallListingRegTool(toolFolder.Path(), "\r\n! REG.EXE VERSION 3.0\r\n\r\n" + kSourceKey +
                                                  "\r\n    ef_folder\tREG_SZ\t" + listed +
                                                  "\r\n\r\n");
  }

  std::string Registry() const { return folder.File("registry.reg"); }

  // Reads values back in the ANSI code page, as they are stored.
  std::vector<std::string> Env() const {
    std::vector<std::string> env = e2e::BaseEnv();
    env.push_back("COMSPEC=" + e2e::BinPath("cmd"));
    env.push_back("HANDOVER_REGISTRY=" + Registry());
    env.push_back("HANDOVER_CODE_PAGES=1252:1252");
    return env;
  }

  int Pass(const char* pages) {
    e2e::RunOptions options = e2e::PassOptions(folder.Path(), e2e::BinPath("cmd"), Registry());
    options.env.push_back(std::string("HANDOVER_CODE_PAGES=") + pages);
    options.env.push_back(e2e::NetworkRootEntry());
    if (listingTool) e2e::PutFirstOnPath(options, toolFolder.Path());
    return e2e::Run({e2e::BinPath("handover")}, options).exitCode;
  }

  // The data of an edition value as the registry tool lists it on line 5:
  // four blanks, the name, a TAB, the type, a TAB, the data.
  std::string Value(const std::string& name) {
    e2e::RunOptions options;
    options.cwd = folder.Path();
    options.env = Env();
    std::string listing =
        e2e::Run({e2e::BinPath("reg.exe"), "query", kEditionKey, "/v", name}, options).out;
    std::size_t line5 = 0;
    for (int i = 0; i < 4; ++i) {
      std::size_t end = listing.find("\r\n", line5);
      if (end == std::string::npos) return "(no listing)";
      line5 = end + 2;
    }
    std::string line = listing.substr(line5, listing.find("\r\n", line5) - line5);
    std::size_t typeAt = 4 + name.size() + 1;
    std::size_t dataAt = line.find('\t', typeAt);
    return dataAt == std::string::npos ? "(not listed)" : line.substr(dataAt + 1);
  }

  e2e::ScratchDir folder;
  e2e::ScratchDir toolFolder;  // the listing tool's, where ListFolderAhead put one
  bool listingTool = false;
};

TEST_P(RegistrationPass, RegistersTheFolderExactlyOrLeavesTheStringValues) {
  const FolderCase& c = GetParam();
  Seed(c);
  bool registered = c.outcome == Outcome::Registered;
  EXPECT_EQ(Pass(c.pages), c.outcome == Outcome::NotFound ? 40 : 0);
  EXPECT_EQ(Value("FolderPath"), registered ? c.folder : "D:\\Old");
  EXPECT_EQ(Value("InstallPath"), registered ? c.folder + "\\EF95.EXE" : "D:\\Old\\EF95.EXE");
  EXPECT_EQ(Value("ShardlineInstalled"), "0x1");
  EXPECT_EQ(Value("VexwallInstalled"), "0x1");
  EXPECT_FALSE(e2e::Exists(folder.File("tsl_temp.txt")));
}

std::string Sized(std::size_t n, const std::string& tail = "") {
  std::string folder = "C:\\Games\\";
  folder += std::string(n - folder.size() - tail.size(), 'g');
  return folder + tail;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RegistrationPass,
    testing::Values(
        FolderCase{"plain", "C:\\Games\\Ironholder", true, Outcome::Registered},
        FolderCase{"blanks", "C:\\Program Files\\QM  Games\\Iron holder", true, Outcome::Registered},
        FolderCase{"one_trailing_backslash", "C:\\Games\\Ironholder\\", true, Outcome::Registered},
        FolderCase{"two_trailing_backslashes", "C:\\Games\\Ironholder\\\\", true, Outcome::Registered},
        FolderCase{"three_trailing_backslashes", "C:\\Games\\Ironholder\\\\\\", true, Outcome::Registered},
        FolderCase{"percent", "C:\\Games\\100%\\Iron", true, Outcome::Refused},
        FolderCase{"percent_variable", "C:\\%COMSPEC%", true, Outcome::Refused},
        FolderCase{"double_quote", "C:\\Games\\\" /f & x", true, Outcome::Refused},
        FolderCase{"nul_byte", std::string("C:\\Games\\Iron\0holder", 20), true, Outcome::Refused},
        FolderCase{"ampersand", "C:\\Games\\Iron & Steel", true, Outcome::Registered},
        FolderCase{"caret", "C:\\Games\\Iron^Steel", true, Outcome::Registered},
        FolderCase{"exclamation", "C:\\Games\\Iron!Steel!", true, Outcome::Registered},
        FolderCase{"parentheses", "C:\\Games (x86)\\Iron", true, Outcome::Registered},
        // Windows refuses "<", ">", "|" and TAB in a name: no such folder can be there.
        FolderCase{"angle_brackets", "C:\\Games\\Iron>nul <x", true, Outcome::NotThere},
        FolderCase{"vertical_bar", "C:\\Games\\Iron|Steel", true, Outcome::NotThere},
        FolderCase{"length_20", Sized(20), true, Outcome::Registered},
        FolderCase{"length_128", Sized(128), true, Outcome::Registered},
        FolderCase{"length_129", Sized(129), true, Outcome::Registered},
        FolderCase{"length_138", Sized(138), true, Outcome::Registered},
        FolderCase{"length_139", Sized(139), true, Outcome::Registered},
        FolderCase{"length_179", Sized(179), true, Outcome::Registered},
        FolderCase{"length_179_backslash_run", Sized(179, std::string(60, '\\')), true, Outcome::Registered},
        // Line 5 keeps the first 179, up to the backslash: the parent, which is there.
        FolderCase{"length_184_cut_on_a_backslash", Sized(184, "\\Iron"), true, Outcome::Cut},
        FolderCase{"tab", "C:\\Games\\Iron\tholder", true, Outcome::NotThere},
        // Windows drops the trailing blanks and dots of a name's last part,
        // where it is made and where it is looked up, but not of an inner one:
        // the folder is "Ironholder", and "Ironholder  \EF95.EXE" is not in it.
        FolderCase{"trailing_blanks", "C:\\Games\\Ironholder  ", true, Outcome::NotThere},
        FolderCase{"trailing_dots_and_blanks", "C:\\Games\\Ironholder. .", true, Outcome::NotThere},
        FolderCase{"inner_trailing_blank", "C:\\Games \\Ironholder", true, Outcome::Registered},
        // Before a backslash Win32 drops one trailing dot: the folder is looked
        // up as "Ironholder.\", which is "Ironholder\", and "Ironholder.\EF95.EXE"
        // is in it. Of two dots one stays, and no folder has that name.
        FolderCase{"one_trailing_dot", "C:\\Games\\Ironholder.", true, Outcome::Registered},
        FolderCase{"one_trailing_dot_backslash", "C:\\Games\\Ironholder.\\", true, Outcome::Registered},
        FolderCase{"two_trailing_dots", "C:\\Games\\Ironholder..", true, Outcome::NotThere},
        FolderCase{"question_mark", "C:\\Games\\Iron?holder", true, Outcome::Refused},
        // Both code pages hold these: the listing's OEM bytes are turned back into ANSI.
        FolderCase{"umlaut", "C:\\Spiele\\\xDC" "bung\\", true, Outcome::Registered},
        FolderCase{"accents_850", "C:\\Jeux\\\xC3\xA9t\xE9", true, Outcome::Registered, "850:1252"},
        FolderCase{"same_pages", "C:\\Games\\\x80\xC3", true, Outcome::Registered, "1252:1252"},
        // Page 437 has no A with tilde and no euro sign: reg.exe lists "?".
        FolderCase{"tilde_not_in_437", "C:\\Jeux\\\xC3t\xE9", true, Outcome::Refused},
        FolderCase{"euro_not_in_oem", "C:\\Games\\\x80", true, Outcome::Refused, "850:1252"},
        // Only a folder that is there, named from the root of a drive or a share.
        FolderCase{"not_there", "C:\\Games\\Gone", true, Outcome::NotMade},
        FolderCase{"no_such_drive", "Q:\\Games\\Ironholder", true, Outcome::NotMade},
        FolderCase{"a_file", "Z:\\dev\\null", true, Outcome::NotMade},
        FolderCase{"drive_root", "C:\\", true, Outcome::Registered},
        FolderCase{"drive_root_backslashes", "c:\\\\\\", true, Outcome::Registered},
        FolderCase{"lower_case_drive", "c:\\Games\\Ironholder", true, Outcome::Registered},
        FolderCase{"drive_z", "Z:\\tmp", true, Outcome::Registered},
        FolderCase{"network_folder", "\\\\srv\\games\\Ironholder\\", true, Outcome::Registered},
        FolderCase{"network_share", "\\\\srv\\games", true, Outcome::Registered},
        FolderCase{"network_server", "\\\\srv\\", true, Outcome::NotThere},
        FolderCase{"network_one_letter_share", "\\\\srv\\g", true, Outcome::Registered},
        // No server name: no share's root, though the POSIX layer finds the folder.
        FolderCase{"network_without_a_server", "\\\\\\srv\\games", true, Outcome::NotThere},
        // A server name whose letter ソ (83 5C in 932) ends in the backslash's byte.
        FolderCase{"network_server_trail_5c_932", "\\\\\x83\x5C\\games", true, Outcome::Registered, "932:932"},
        FolderCase{"current_drive", "\\tmp", true, Outcome::NotMade},
        FolderCase{"current_folder", ".", true, Outcome::NotMade},
        // The double-byte pages, the ANSI and the console's page alike, as on
        // East Asian Windows: a letter whose trail byte is 0x5C (the backslash's
        // byte) is no backslash to reg.exe, which reads its command line as
        // Unicode, so it is not doubled. 機能 and 表 in 932, 乗 in 936, 成功 in
        // 950; 949's trail bytes are never 0x5C (게임). A lead byte without its
        // trail byte (a listing cut inside a letter) would take the closing
        // quote along: refused.
        FolderCase{"trail_5c_932", "C:\\Games\\\x8B\x40\x94\x5C", true, Outcome::Registered, "932:932"},
        FolderCase{"trail_5c_932_backslash", "C:\\Games\\\x8B\x40\x94\x5C\\", true, Outcome::Registered, "932:932"},
        // ポ (83 7C in 932) ends in the byte of "|", which no name may hold.
        FolderCase{"trail_7c_932", "C:\\Games\\\x83\x7C", true, Outcome::Registered, "932:932"},
        FolderCase{"trail_5c_932_two_backslashes", "C:\\\x95\x5C\\\\", true, Outcome::Registered, "932:932"},
        FolderCase{"trail_5c_936", "C:\\Games\\\x81\x5C", true, Outcome::Registered, "936:936"},
        FolderCase{"trail_5c_936_backslash", "C:\\Games\\\x81\x5C\\", true, Outcome::Registered, "936:936"},
        FolderCase{"trail_5c_950", "C:\\\xB9\x43\xC0\xB8\\\xA6\xA8\xA5\x5C", true, Outcome::Registered, "950:950"},
        FolderCase{"trail_5c_950_backslash", "C:\\\xB9\x43\xC0\xB8\\\xA6\xA8\xA5\x5C\\", true, Outcome::Registered, "950:950"},
        FolderCase{"letter_949_backslash", "C:\\\xB0\xD4\xC0\xD3\\", true, Outcome::Registered, "949:949"},
        FolderCase{"lone_lead_byte_932", "C:\\Games\\\x8B\x40\x94", true, Outcome::Refused, "932:932"},
        FolderCase{"lone_lead_byte_936", "C:\\Games\\\x81", true, Outcome::Refused, "936:936"},
        FolderCase{"lone_lead_byte_949", "C:\\\xB0\xD4\xC0", true, Outcome::Refused, "949:949"},
        FolderCase{"lone_lead_byte_950", "C:\\\xA6\xA8\xA5", true, Outcome::Refused, "950:950"},
        // The same bytes in a single-byte page are two letters, the second a backslash.
        FolderCase{"trail_5c_bytes_in_1252", "C:\\Games\\\x94\x5C", true, Outcome::Registered, "1252:1252"},
        FolderCase{"empty", "", true, Outcome::NotFound},
        FolderCase{"missing", "", false, Outcome::NotFound}),
    [](const testing::TestParamInfo<FolderCase>& param) { return std::string(param.param.name); });

}  // namespace
