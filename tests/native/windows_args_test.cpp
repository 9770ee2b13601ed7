// Splitting a Windows command line: blanks, quotes and backslashes, read in
// Unicode from the ANSI code page (HANDOVER_CODE_PAGES), as Windows does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "windows_args.h"

namespace {

struct SplitCase {
  const char* name;
  std::string line;
  std::vector<std::string> args;
  const char* pages = "437:1252";  // the console's code page and the ANSI one
};

const SplitCase kSplitCases[] = {
    {"Empty", "", {}},
    {"OnlyBlanks", " \t  ", {}},
    {"BlanksAndTabsSeparate", "a  b\tc \t d", {"a", "b", "c", "d"}},
    {"LeadingAndTrailingBlanksAreNoArguments", "  a b  ", {"a", "b"}},
    {"QuotesGroupAndVanish", "\"a b\" c", {"a b", "c"}},
    {"QuotesInsideAWord", "a\"b c\"d e", {"ab cd", "e"}},
    {"EmptyQuotesGiveAnEmptyArgument", "a \"\" b", {"a", "", "b"}},
    {"UnclosedQuoteRunsToTheEnd", "a \"b  c", {"a", "b  c"}},
    {"BackslashesAloneAreLiteral", "C:\\Games\\ a\\\\b", {"C:\\Games\\", "a\\\\b"}},
    {"TrailingBackslashesAreLiteral", "a\\\\\\", {"a\\\\\\"}},
    {"OneBackslashQuoteIsAQuote", "a\\\"b", {"a\"b"}},
    {"TwoBackslashesQuoteHalveAndGroup", "\"a\\\\\" b", {"a\\", "b"}},
    {"ThreeBackslashesQuoteGiveOneAndAQuote", "\"a\\\\\\\" b\"", {"a\\\" b"}},
    {"FourBackslashesQuoteGiveTwoAndEndTheGroup", "\"a\\\\\\\\\" b", {"a\\\\", "b"}},
    {"EscapedQuoteDoesNotEndAGroup", "\"a\\\" b\" c", {"a\" b", "c"}},
    {"DoubledTrailingBackslashKeepsFolderData",
     "/d \"C:\\Games\\\\\" /f",
     {"/d", "C:\\Games\\", "/f"}},
    {"KeyPathWithBlanks",
     "query \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quelbrook Media\" /v ef_folder",
     {"query", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quelbrook Media", "/v", "ef_folder"}},
    // 能 is 94 5C in page 932: its second byte is no backslash there, but in
    // 1252 the same bytes end in one, which takes the quote literally. A lead
    // byte alone takes the quote after it along.
    {"TrailByte5CIsNoBackslash", "/d \"C:\\\x94\x5C\" /f", {"/d", "C:\\\x94\x5C", "/f"}, "932:932"},
    {"TrailByte5CThenABackslash", "/d \"C:\\\x94\x5C\\\\\" /f", {"/d", "C:\\\x94\x5C\\", "/f"},
     "932:932"},
    {"TheSameBytesIn1252", "/d \"C:\\\x94\x5C\" /f", {"/d", "C:\\\x94\" /f"}, "1252:1252"},
    {"LoneLeadByteTakesTheQuote", "/d \"C:\\\x94\" /f", {"/d", "C:\\? /f"}, "932:932"},
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class WindowsArgs : public testing::TestWithParam<SplitCase> {
 protected:
  void TearDown() override { unsetenv("HANDOVER_CODE_PAGES"); }
};

TEST_P(WindowsArgs, Split) {
  setenv("HANDOVER_CODE_PAGES", GetParam().pages, 1);
  EXPECT_EQ(SplitWindowsArgs(GetParam().line), GetParam().args);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsArgs, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
