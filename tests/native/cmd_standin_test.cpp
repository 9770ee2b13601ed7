// The stand-in interpreter run for real in a scratch folder: each form it
// supports, with its failure cases, and what it refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "win32.h"
#include "recording.h"

namespace {

// A folder's content: file name -> bytes; a name ending in "/" is a folder.
using Files = std::map<std::string, std::string>;

struct FormCase {
  const char* name;
  std::vector<std::string> args;  // the interpreter's argv[1..]
  Files before;
  int exitCode;
  std::string out;    // standard output
  Files after;        // the whole folder afterwards
  std::string error;  // on failure: a part of the one-line message
};

// A command line and what the recording program then receives.
struct ArgumentCase {
  const char* name;
  std::string line;
  int argc;
  std::string argv1;
};

const std::string kBinary("data\0\x1a\r\n", 8);

const FormCase kFormCases[] = {
    // The command line.
    {"LowerCaseSwitch", {"/c echo x"}, {}, 0, "x\r\n", {}, ""},
    {"ArgumentsJoinedByOneBlank", {"/C", "echo", "a", "b"}, {}, 0, "a b\r\n", {}, ""},
    {"NoSwitch", {"echo x"}, {}, 1, "", {}, "must be /C"},
    {"NoArguments", {}, {}, 1, "", {}, "must be /C"},
    {"OtherSwitch", {"/K echo x"}, {}, 1, "", {}, "must be /C"},
    {"SwitchGluedToCommand", {"/Cecho x"}, {}, 1, "", {}, "must be /C"},
    {"NoCommand", {"/C  "}, {}, 1, "", {}, "no command"},
    {"CommandStartsWithQuote", {"/C \"echo\" x"}, {}, 1, "", {}, "double quote"},
    // Redirection.
    {"TruncateReplacesContent", {"/C echo new> f"}, {{"f", "old old old\r\n"}}, 0, "",
     {{"f", "new\r\n"}}, ""},
    {"TruncateCreates", {"/C echo x>f"}, {}, 0, "", {{"f", "x\r\n"}}, ""},
    {"BlanksBeforeOperatorAreText", {"/C echo x  >f"}, {}, 0, "", {{"f", "x  \r\n"}}, ""},
    {"BlanksAfterOperatorSkipped", {"/C echo x>   f  "}, {}, 0, "", {{"f", "x\r\n"}}, ""},
    {"AppendAdds", {"/C echo b>> f"}, {{"f", "a\r\n"}}, 0, "", {{"f", "a\r\nb\r\n"}}, ""},
    {"AppendCreates", {"/C echo b>>f"}, {}, 0, "", {{"f", "b\r\n"}}, ""},
    {"NulDiscards", {"/C echo x >nul"}, {}, 0, "", {}, ""},
    {"NulInAnyCaseAndAppend", {"/C echo x>> NuL"}, {}, 0, "", {}, ""},
    {"QuotedOperatorIsText", {"/C echo \"a>b\" c>f"}, {}, 0, "", {{"f", "\"a>b\" c\r\n"}}, ""},
    {"TextAfterTarget", {"/C echo x> f g"}, {}, 1, "", {}, "after the redirection"},
    {"SecondOperator", {"/C echo x> f >> g"}, {}, 1, "", {}, "after the redirection"},
    {"NoTarget", {"/C echo x>  "}, {}, 1, "", {}, "name is missing"},
    {"TargetWithPath", {"/C echo x> d/f"}, {{"d/", ""}}, 1, "", {{"d/", ""}}, "plain name"},
    {"TargetWithBackslash", {"/C echo x> d\\f"}, {}, 1, "", {}, "plain name"},
    {"TargetDevice", {"/C echo x> CON"}, {}, 1, "", {}, "device"},
    {"TargetIsAFolder", {"/C echo x> d"}, {{"d/", ""}}, 1, "", {{"d/", ""}}, "cannot open d"},
    {"HandleDigitBeforeOperator", {"/C echo x 2> f"}, {}, 1, "", {}, "digit"},
    {"DigitEndingTheTextIsText", {"/C echo x2> f"}, {}, 0, "", {{"f", "x2\r\n"}}, ""},
    {"RedirectionBeforeCommand", {"/C > f echo x"}, {}, 1, "", {}, "after the redirection"},
    {"TargetOpenedBeforeBuiltInRuns", {"/C del a > f"}, {}, 1, "", {{"f", ""}}, "no such file: a"},
    // if not exist.
    {"GuardAbsentRuns", {"/C if not exist g echo x> f"}, {}, 0, "", {{"f", "x\r\n"}}, ""},
    {"GuardPresentRunsNothing", {"/C if not exist g echo x> f"}, {{"g", "1"}}, 0, "", {{"g", "1"}},
     ""},
    {"GuardPresentLeavesTarget", {"/C if not exist g echo x> f"}, {{"g", ""}, {"f", "keep"}}, 0, "",
     {{"g", ""}, {"f", "keep"}}, ""},
    {"GuardPresentLeavesAppendTarget", {"/C if not exist g echo.>> f"},
     {{"g", ""}, {"f", "keep"}}, 0, "", {{"g", ""}, {"f", "keep"}}, ""},
    {"GuardPresentSkipsRename", {"/C if not exist g ren a b"}, {{"g", ""}, {"a", "1"}}, 0, "",
     {{"g", ""}, {"a", "1"}}, ""},
    {"GuardAbsentRenames", {"/C if not exist g ren a g"}, {{"a", "1"}}, 0, "", {{"g", "1"}}, ""},
    {"GuardFolderIsPresent", {"/C if not exist d echo x"}, {{"d/", ""}}, 0, "", {{"d/", ""}}, ""},
    {"GuardInAnyCase", {"/C IF Not EXIST g echo x"}, {}, 0, "x\r\n", {}, ""},
    {"GuardOfAProgram", {"/C if not exist g sh -c \"exit 3\""}, {}, 3, "", {}, ""},
    {"IfExist", {"/C if exist g echo x"}, {}, 1, "", {}, "only 'if not exist"},
    {"IfCompare", {"/C if a==a echo x"}, {}, 1, "", {}, "only 'if not exist"},
    {"GuardWithoutCommand", {"/C if not exist g  "}, {}, 1, "", {}, "has no command"},
    {"GuardNested", {"/C if not exist a if not exist b echo x"}, {}, 1, "", {},
     "unsupported command"},
    {"GuardWithPath", {"/C if not exist ../g echo x"}, {}, 1, "", {}, "plain name"},
    {"GuardDevice", {"/C if not exist nul echo x"}, {}, 1, "", {}, "device"},
    // echo.
    {"EchoKeepsInnerBlanks", {"/C echo a  b   c> f"}, {}, 0, "", {{"f", "a  b   c\r\n"}}, ""},
    {"EchoTakesOneBlankOnly", {"/C echo   x"}, {}, 0, "  x\r\n", {}, ""},
    {"EchoKeepsTabsAndBackslashes", {"/C echo a\tb\\c\\"}, {}, 0, "a\tb\\c\\\r\n", {}, ""},
    {"EchoInUpperCase", {"/C ECHO x"}, {}, 0, "x\r\n", {}, ""},
    {"EchoQuotedSpecials", {"/C echo \"a & b | (c) ^ <d>\""}, {}, 0,
     "\"a & b | (c) ^ <d>\"\r\n", {}, ""},
    {"EchoWithoutText", {"/C echo"}, {}, 1, "", {}, "'echo' needs"},
    {"EchoOnlyBlanks", {"/C echo   > f"}, {}, 1, "", {}, "'echo' needs"},
    {"EchoOff", {"/C echo off> f"}, {}, 1, "", {}, "'echo' needs"},
    {"EchoOn", {"/C echo  On "}, {}, 1, "", {}, "'echo' needs"},
    {"EchoHelp", {"/C echo /?"}, {}, 1, "", {}, "'echo' needs"},
    {"EchoTab", {"/C echo\tx"}, {}, 1, "", {}, "'echo' needs"},
    {"EchoAmpersandRunsNothing", {"/C echo a & del f"}, {{"f", "1"}}, 1, "", {{"f", "1"}}, "'&'"},
    {"EchoPipe", {"/C echo a | sh"}, {}, 1, "", {}, "'|'"},
    {"EchoInput", {"/C echo a < f"}, {{"f", "1"}}, 1, "", {{"f", "1"}}, "'<'"},
    {"EchoCaret", {"/C echo a^b"}, {}, 1, "", {}, "'^'"},
    {"EchoParenthesis", {"/C echo (a)"}, {}, 1, "", {}, "'('"},
    {"EchoPercentEvenQuoted", {"/C echo \"100%\""}, {}, 1, "", {}, "'%'"},
    {"EchoNewline", {"/C echo a\nb"}, {}, 1, "", {}, "control"},
    {"QuotedCtrlZRunsNothing", {"/C reg.exe add \"K\" /v V /t REG_SZ /d \"C:\\Iron\x1aholder\" /f"}, {}, 1,
     "", {}, "control characters are not supported"},
    {"EchoDot", {"/C echo."}, {}, 0, "\r\n", {}, ""},
    {"EchoDotAppends", {"/C echo.>> f"}, {{"f", "a\r\n"}}, 0, "", {{"f", "a\r\n\r\n"}}, ""},
    {"EchoDotWithText", {"/C echo.x"}, {}, 1, "", {}, "unsupported command"},
    {"EchoDotThenBlank", {"/C echo. > f"}, {}, 1, "", {}, "unsupported command"},
    // ren.
    {"RenRenames", {"/C ren a b"}, {{"a", "1"}}, 0, "", {{"b", "1"}}, ""},
    {"RenOntoExisting", {"/C ren a b"}, {{"a", "1"}, {"b", "2"}}, 1, "", {{"a", "1"}, {"b", "2"}},
     "b already exists"},
    {"RenOntoItself", {"/C ren a a"}, {{"a", "1"}}, 1, "", {{"a", "1"}}, "a already exists"},
    {"RenMissing", {"/C ren a b"}, {}, 1, "", {}, "no such file: a"},
    {"RenOneName", {"/C ren a"}, {{"a", "1"}}, 1, "", {{"a", "1"}}, "two names"},
    {"RenThreeNames", {"/C ren a b c"}, {{"a", "1"}}, 1, "", {{"a", "1"}}, "two names"},
    {"RenIntoFolder", {"/C ren a d/a"}, {{"a", "1"}, {"d/", ""}}, 1, "", {{"a", "1"}, {"d/", ""}},
     "plain name"},
    {"RenWildcard", {"/C ren *.txt b"}, {{"a.txt", "1"}}, 1, "", {{"a.txt", "1"}}, "plain name"},
    // del.
    {"DelDeletes", {"/C del a"}, {{"a", "1"}, {"b", "2"}}, 0, "", {{"b", "2"}}, ""},
    {"DelMissing", {"/C del a"}, {}, 1, "", {}, "no such file: a"},
    {"DelTwoNames", {"/C del a b"}, {{"a", "1"}, {"b", "2"}}, 1, "", {{"a", "1"}, {"b", "2"}},
     "one name"},
    {"DelWildcard", {"/C del *.txt"}, {{"a.txt", "1"}}, 1, "", {{"a.txt", "1"}}, "plain name"},
    {"DelSwitch", {"/C del /q a"}, {{"a", "1"}}, 1, "", {{"a", "1"}}, "plain name"},
    {"DelGluedSwitch", {"/C del/q a"}, {{"a", "1"}}, 1, "", {{"a", "1"}}, "unsupported command"},
    {"DelListSeparator", {"/C del a,b"}, {{"a", "1"}, {"b", "2"}}, 1, "", {{"a", "1"}, {"b", "2"}},
     "plain name"},
    // copy.
    {"CopyCopiesBytes", {"/C copy s t"}, {{"s", kBinary}}, 0, "", {{"s", kBinary}, {"t", kBinary}},
     ""},
    {"CopyEmpty", {"/C copy s t"}, {{"s", ""}}, 0, "", {{"s", ""}, {"t", ""}}, ""},
    {"CopyMissing", {"/C copy s t"}, {}, 1, "", {}, "no such file: s"},
    // Standard input is empty here: the overwrite question gets no answer.
    {"CopyOntoExisting", {"/C copy s t"}, {{"s", "new"}, {"t", "old"}}, 1,
     "Overwrite t? (Yes/No/All): ", {{"s", "new"}, {"t", "old"}}, "t was not replaced"},
    {"CopyOntoItself", {"/C copy s s"}, {{"s", "1"}}, 1, "", {{"s", "1"}},
     "cannot be copied onto itself"},
    // A folder's files, appended into the one target in the order of their
    // names, as copy /? documents for a single destination ("copy d\*.* t").
    {"CopyFolderAppendsItsFiles", {"/C copy d t"},
     {{"d/", ""}, {"d/b.txt", "two"}, {"d/a.txt", "one"}, {"d/sub/", ""}}, 0, "",
     {{"d/", ""}, {"t", "onetwo"}}, ""},
    {"CopyEmptyFolder", {"/C copy d t"}, {{"d/", ""}}, 1, "", {{"d/", ""}},
     "cannot find the file"},
    {"CopyOneName", {"/C copy s"}, {{"s", "1"}}, 1, "", {{"s", "1"}}, "two names"},
    {"CopySwitch", {"/C copy /y s t"}, {{"s", "1"}}, 1, "", {{"s", "1"}}, "plain name"},
    // start (its launch is tested below).
    {"StartMissing", {"/C start nosuch"}, {}, 1, "", {}, "program not found: nosuch"},
    {"StartTwoWords", {"/C start sh x"}, {}, 1, "", {}, "one name"},
    {"StartTitle", {"/C start \"title\" sh"}, {}, 1, "", {}, "plain name"},
    // Outside programs.
    {"ProgramExitCode", {"/C sh -c \"exit 7\""}, {}, 7, "", {}, ""},
    {"ProgramKilled", {"/C sh -c \"kill -9 $$\""}, {}, 128 + 9, "", {}, ""},
    {"ProgramOutput", {"/C sh -c \"echo hi\""}, {}, 0, "hi\n", {}, ""},
    {"ProgramOutputRedirected", {"/C sh -c \"echo hi\"> f"}, {}, 0, "", {{"f", "hi\n"}}, ""},
    {"ProgramOutputAppended", {"/C sh -c \"echo hi\" >>f"}, {{"f", "a\n"}}, 0, "", {{"f", "a\nhi\n"}},
     ""},
    {"ProgramGetsQuotedOperator", {"/C sh -c \"echo a>b\""}, {}, 0, "", {{"b", "a\n"}}, ""},
    {"ProgramNotFoundOpensNoTarget", {"/C nosuch x > f"}, {}, 1, "", {},
     "program not found: nosuch"},
    {"ProgramNotExecutable", {"/C data"}, {{"data", "1"}}, 1, "", {{"data", "1"}},
     "not found: data"},
    {"ProgramWithPath", {"/C /bin/sh -c \"exit 0\""}, {}, 1, "", {}, "plain name"},
    {"ProgramRelativePath", {"/C ./prog"}, {}, 1, "", {}, "plain name"},
    {"ProgramAtSign", {"/C @sh"}, {}, 1, "", {}, "'@'"},
    {"InternalDir", {"/C dir"}, {}, 1, "", {}, "unsupported command: dir"},
    {"InternalSet", {"/C set a=b"}, {}, 1, "", {}, "unsupported command"},
    {"InternalType", {"/C type f"}, {{"f", "1"}}, 1, "", {{"f", "1"}},
     "unsupported command"},
    {"InternalCdDots", {"/C cd.."}, {}, 1, "", {}, "unsupported command"},
    {"InternalErase", {"/C erase a"}, {{"a", "1"}}, 1, "", {{"a", "1"}},
     "unsupported command"},
};

void CreateFiles(const e2e::ScratchDir& folder, const Files& files) {
  for (const auto& [name, bytes] : files) {
    if (name.back() == '/') {
      mkdir(folder.File(name).c_str(), 0755);
    } else {
      e2e::WriteFileBytes(folder.File(name), bytes);
    }
  }
}

Files ListFiles(const e2e::ScratchDir& folder) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      files[name + "/"] = "";
    } else {
      files[name] = e2e::ReadFileBytes(entry.path().string());
    }
  }
  return files;
}

// Standard input is empty, or the file `input` of the folder.
e2e::RunResult RunCmd(const e2e::ScratchDir& folder, const std::vector<std::string>& args,
                      const std::vector<std::string>& extraEnv = {},
                      const std::string& input = "") {
  std::vector<std::string> argv = {e2e::BinPath("cmd")};
  argv.insert(argv.end(), args.begin(), args.end());
  e2e::RunOptions options;
  options.cwd = folder.Path();
  options.env = e2e::BaseEnv();
  options.env.insert(options.env.end(), extraEnv.begin(), extraEnv.end());
  options.stdinFile = input.empty() ? "/dev/null" : folder.File(input);
  return e2e::Run(argv, options);
}

// Names a parameterised test after its case, and prints the case by its name.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
  return param.param.name;
}
void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }


class CmdForm : public testing::TestWithParam<FormCase> {};

TEST_P(CmdForm, Runs) {
  const FormCase& form = GetParam();
  e2e::ScratchDir folder;
  CreateFiles(folder, form.before);
  e2e::RunResult result = RunCmd(folder, form.args);
  EXPECT_EQ(result.exitCode, form.exitCode);
  EXPECT_EQ(result.out, form.out);
  EXPECT_EQ(ListFiles(folder), form.after);
  if (form.error.empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_EQ(result.err.rfind("cmd: ", 0), 0u) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_NE(result.err.find(form.error), std::string::npos) << result.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CmdForm, testing::ValuesIn(kFormCases),
                         CaseName<FormCase>);

// copy onto an existing file asks first and reads the answer from standard
// input, as cmd.exe does outside a batch file (copy /?); No, or no answer at
// all, keeps the file.
struct OverwriteCase {
  const char* name;
  std::string answers;  // standard input
  bool replaced;
  int questions;        // how often the question was asked
};

void PrintTo(const OverwriteCase& c, std::ostream* out) { *out << c.name; }

const OverwriteCase kOverwriteCases[] = {
    {"Yes", "y\r\n", true, 1},
    {"All", "All\n", true, 1},
    {"No", "n\n", false, 1},
    {"NoAnswer", "", false, 1},
    {"AskedAgainUntilAnswered", "maybe\n\nYes\n", true, 3},
};

class CmdOverwrite : public testing::TestWithParam<OverwriteCase> {};

TEST_P(CmdOverwrite, AsksBeforeReplacing) {
  const OverwriteCase& c = GetParam();
  e2e::ScratchDir folder;
  CreateFiles(folder, {{"s", "new"}, {"t", "old"}, {"answers", c.answers}});
  e2e::RunResult result = RunCmd(folder, {"/C copy s t"}, {}, "answers");
  EXPECT_EQ(result.exitCode, c.replaced ? 0 : 1) << result.err;
  std::string question = "Overwrite t? (Yes/No/All): ";
  std::string asked;
  for (int i = 0; i < c.questions; ++i) asked += question;
  EXPECT_EQ(result.out, asked);
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("t")), c.replaced ? "new" : "old");
}

INSTANTIATE_TEST_SUITE_P(Cases, CmdOverwrite, testing::ValuesIn(kOverwriteCases),
                         CaseName<OverwriteCase>);

// del of a folder deletes the files in it, as cmd.exe does, but first asks
// "Z:\...\d\*, Are you sure (Y/N)? " and reads the answer from standard
// input (no answer: No). Subfolders and read-only files stay.
struct FolderDeleteCase {
  const char* name;
  std::string answers;  // standard input
  bool deleted;
  int questions;        // how often the question was asked
};

void PrintTo(const FolderDeleteCase& c, std::ostream* out) { *out << c.name; }

const FolderDeleteCase kFolderDeleteCases[] = {
    {"Yes", "y\r\n", true, 1},
    {"No", "N\n", false, 1},
    {"NoAnswer", "", false, 1},
    {"AskedAgainUntilAnswered", "all\n\nY\n", true, 3},
};

class CmdDeleteFolder : public testing::TestWithParam<FolderDeleteCase> {};

TEST_P(CmdDeleteFolder, AsksBeforeDeletingTheFilesInIt) {
  const FolderDeleteCase& c = GetParam();
  e2e::ScratchDir folder;
  CreateFiles(folder, {{"d/", ""}, {"d/a", "1"}, {"d/r", "2"}, {"d/sub/", ""}, {"answers", c.answers}});
  ASSERT_EQ(chmod(folder.File("d/r").c_str(), 0444), 0);
  e2e::RunResult result = RunCmd(folder, {"/C del d"}, {}, "answers");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::string asked;
  for (int i = 0; i < c.questions; ++i) {
    asked += e2e::WindowsPath(folder.File("d")) + "\\*, Are you sure (Y/N)? ";
  }
  EXPECT_EQ(result.out, asked);
  EXPECT_EQ(e2e::Exists(folder.File("d/a")), !c.deleted);
  EXPECT_TRUE(e2e::Exists(folder.File("d/r")));
  EXPECT_TRUE(e2e::Exists(folder.File("d/sub")));
}

INSTANTIATE_TEST_SUITE_P(Cases, CmdDeleteFolder, testing::ValuesIn(kFolderDeleteCases),
                         CaseName<FolderDeleteCase>);

// A read-only file (no owner write permission: Windows' attribute as Wine maps
// it) is neither deleted nor written, root or not: cmd.exe says "Access is
// denied." (del /?, and Wine's cmd.exe does the same) and keeps it as it was.
struct ReadOnlyCase {
  const char* name;
  std::string line;
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out) { *out << c.name; }

const ReadOnlyCase kReadOnlyCases[] = {
    {"Del", "/C del f"},
    {"EchoTruncating", "/C echo x> f"},
    {"EchoAppending", "/C echo.>> f"},
    {"CopyOntoIt", "/C copy s f"},
};

class CmdReadOnly : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(CmdReadOnly, KeepsTheFile) {
  e2e::ScratchDir folder;
  CreateFiles(folder, {{"f", "kept"}, {"s", "new"}, {"yes", "y\n"}});
  ASSERT_EQ(chmod(folder.File("f").c_str(), 0444), 0);
  e2e::RunResult result = RunCmd(folder, {GetParam().line}, {}, "yes");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "cmd: Access is denied.\n");
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("f")), "kept");
}

INSTANTIATE_TEST_SUITE_P(Cases, CmdReadOnly, testing::ValuesIn(kReadOnlyCases),
                         CaseName<ReadOnlyCase>);

// A redirection opens its file for writing, sharing reading and writing, as
// any program would: while another program holds the file without write
// sharing, CreateFile's documentation has the open fail with
// ERROR_SHARING_VIOLATION, so the command does not run and the file stays.
TEST(CmdRedirection, IsRefusedWhileAnotherProgramHoldsTheFileWithoutWriteSharing) {
  struct Holder {
    DWORD share;
    bool refused;
  };
  for (Holder holder : {Holder{0, true}, Holder{FILE_SHARE_READ, true},
                        Holder{FILE_SHARE_READ | FILE_SHARE_WRITE, false}}) {
    for (const char* line : {"/C echo x> f", "/C echo x>> f"}) {
      SCOPED_TRACE(std::string(line) + ", held with share mode " + std::to_string(holder.share));
      e2e::ScratchDir folder;
      CreateFiles(folder, {{"f", "kept"}});
      HANDLE held = CreateFileA(folder.File("f").c_str(), GENERIC_READ, holder.share, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
      e2e::RunResult result = RunCmd(folder, {line});
      CloseHandle(held);
      if (holder.refused) {
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "cmd: The process cannot access the file because it is being used "
                              "by another process.\n");
        EXPECT_EQ(e2e::ReadFileBytes(folder.File("f")), "kept");
      } else {
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(e2e::ReadFileBytes(folder.File("f")), "kept");
      }
    }
  }
}

// cmd.exe opens a redirection's file by its full name, which MAX_PATH bounds
// to 259 characters (Naming Files, Paths, and Namespaces; Wine's cmd.exe has
// no such bound): from a folder whose "Z:" name makes tsl_temp.txt's 260, the
// command does not run and no file is made.
TEST(CmdRedirection, FailsWhereTheFullNamePassesMaxPath) {
  for (std::size_t fullName : {259u, 260u}) {
    SCOPED_TRACE(std::to_string(fullName) + " characters");
    e2e::ScratchDir folder;
    std::string path = folder.Path();
    while (path.size() + 2 < 200) path += "/folder";
    // "Z:", the path, "/", the x's and "/tsl_temp.txt".
    path += "/" + std::string(fullName - 3 - path.size() - std::strlen("/tsl_temp.txt"), 'x');
    std::filesystem::create_directories(path);
    e2e::RunOptions options;
    options.cwd = path;
    options.env = e2e::BaseEnv();
    e2e::RunResult result = e2e::Run({e2e::BinPath("cmd"), "/C echo x>tsl_temp.txt"}, options);
    if (fullName == 259) {
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_EQ(e2e::ReadFileBytes(path + "/tsl_temp.txt"), "x\r\n");
    } else {
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.err, "cmd: The filename or extension is too long.\n");
      EXPECT_FALSE(e2e::Exists(path + "/tsl_temp.txt"));
    }
  }
}

// An outside program sees its arguments split by the Windows rules, and its own
// name as written in argv[0].
const ArgumentCase kArgumentCases[] = {
    {"BlanksSeparate", "/C recorder a  b", 3, "a"},
    {"QuotesGroup", "/C recorder \"a  b\" c", 3, "a  b"},
    {"BackslashQuoteIsAQuote", "/C recorder c\\\"d", 2, "c\"d"},
    {"DoubledBackslashBeforeClosingQuote", "/C recorder \"C:\\Games\\\\\" /f", 3, "C:\\Games\\"},
    {"BackslashesElsewhereLiteral", "/C recorder C:\\a\\\\b\\", 2, "C:\\a\\\\b\\"},
    {"QuotedOperatorAndSpecials", "/C recorder \"x > y & (z)\"", 2, "x > y & (z)"},
    {"RedirectionIsNoArgument", "/C recorder a >nul", 2, "a"},
};

class CmdArguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(CmdArguments, ReachTheProgram) {
  e2e::ScratchDir folder;
  std::string records = folder.File("record.bin");
  e2e::RunResult result = RunCmd(folder, {GetParam().line}, {"RECORD_FILE=" + records});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::vector<e2e::Recorded> seen = e2e::ReadRecords(records);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].argc, GetParam().argc);
  EXPECT_EQ(seen[0].argv0, "recorder");
  EXPECT_EQ(seen[0].argv1, GetParam().argv1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CmdArguments, testing::ValuesIn(kArgumentCases),
                         CaseName<ArgumentCase>);

void WriteScript(const std::string& path, const std::string& body) {
  e2e::WriteFileBytes(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
}

// Where the interpreter finds a program, as cmd.exe does: the current folder
// first, then PATH; in each, the name as written, then it with each extension
// of PATHEXT appended (Wine's cmd.exe runs "reg.exe.bat" for "reg.exe"), and
// no current folder at all where NoDefaultCurrentDirectoryInExePath is set
// (NeedCurrentDirectoryForExePath's documentation: its existence, not its
// value). Each script prints where it lies and its name.
struct LookupCase {
  const char* name;
  std::string command;
  std::vector<std::string> here;    // scripts in the current folder
  std::vector<std::string> onPath;  // scripts in the folder on PATH
  std::vector<std::string> env;     // more environment entries
  std::string out;                  // what runs; empty: none is found
};

const LookupCase kLookupCases[] = {
    {"CurrentFolderBeforePath", "tool", {"tool"}, {"tool"}, {}, "here tool\n"},
    {"PathWhereTheFolderHasNone", "other", {"tool"}, {"other"}, {}, "path other\n"},
    {"DefaultExtensionAppended", "tool.exe", {"tool.exe.BAT"}, {"tool.exe"}, {},
     "here tool.exe.BAT\n"},
    {"NameAsWrittenBeforeItsExtensions", "tool.exe", {"tool.exe.COM", "tool.exe"}, {}, {},
     "here tool.exe\n"},
    {"ExtensionsOfPathExt", "tool.exe", {"tool.exe.BAT", "tool.exe.XYZ"}, {},
     {"PATHEXT=.XYZ"}, "here tool.exe.XYZ\n"},
    {"NoExtensionDropped", "tool.exe", {"tool"}, {}, {}, ""},
    {"NoCurrentFolderWhenSet", "tool", {"tool"}, {"tool"},
     {"NoDefaultCurrentDirectoryInExePath=1"}, "path tool\n"},
    {"NoCurrentFolderWhenSetEmpty", "tool.exe", {"tool.exe.BAT"}, {},
     {"NoDefaultCurrentDirectoryInExePath="}, ""},
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class CmdProgram : public testing::TestWithParam<LookupCase> {};

TEST_P(CmdProgram, IsFoundWhereCmdExeLooks) {
  const LookupCase& c = GetParam();
  e2e::ScratchDir folder;
  e2e::ScratchDir onPath;
  for (const std::string& name : c.here) WriteScript(folder.File(name), "echo here " + name + "\n");
  for (const std::string& name : c.onPath) {
    WriteScript(onPath.File(name), "echo path " + name + "\n");
  }
  e2e::RunOptions options;
  options.cwd = folder.Path();
  options.env = {"PATH=" + onPath.Path() + ":/usr/bin:/bin"};
  options.env.insert(options.env.end(), c.env.begin(), c.env.end());
  e2e::RunResult result = e2e::Run({e2e::BinPath("cmd"), "/C " + c.command}, options);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.exitCode, c.out.empty() ? 1 : 0) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, CmdProgram, testing::ValuesIn(kLookupCases),
                         CaseName<LookupCase>);

// start returns at once, holding none of the caller's pipes, while the program
// runs on in a session of its own with its standard streams on /dev/null.
TEST(CmdStart, LaunchesDetached) {
  e2e::ScratchDir folder;
  WriteScript(folder.File("waiter"),
              "i=0\n"
              "while [ ! -e go ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n"
              "[ -e go ] && seen=go || seen=timeout\n"
              "sid=$(cut -d' ' -f6 /proc/$$/stat)\n"
              "echo \"$seen $((sid == $$)) $(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1)"
              " $(readlink /proc/$$/fd/2)\" > result.tmp\n"
              "mv result.tmp result\n");
  e2e::RunResult result = RunCmd(folder, {"/C start waiter"});
  e2e::WriteFileBytes(folder.File("go"), "");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out + result.err, "");
  ASSERT_TRUE(e2e::WaitForLines(folder.File("result"), 1, 20.0));
  EXPECT_EQ(e2e::ReadFileBytes(folder.File("result")), "go 1 /dev/null /dev/null /dev/null\n");
}

}  // namespace
