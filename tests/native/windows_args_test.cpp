// Splitting a Windows command line: blanks, quotes and backslashes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "windows_args.h"

namespace {

struct SplitCase {
  const char* name;
  std::string line;
  std::vector<std::string> args;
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
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class WindowsArgs : public testing::TestWithParam<SplitCase> {};

TEST_P(WindowsArgs, Split) { EXPECT_EQ(SplitWindowsArgs(GetParam().line), GetParam().args); }

INSTANTIATE_TEST_SUITE_P(Cases, WindowsArgs, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
