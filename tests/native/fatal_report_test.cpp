// The fatal report: its lines, its stable addresses, and its exit code.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e_support.h"

namespace {

e2e::RunResult Report(const std::string& number) {
  e2e::RunOptions options;
  options.env = e2e::BaseEnv();
  return e2e::Run({e2e::BinPath("fatal_report"), number}, options);
}

TEST(FatalReport, NamesTheErrorAndTheAddressesThatLedThere) {
  e2e::RunResult run = Report("5");
  EXPECT_EQ(run.exitCode, 5);
  std::smatch first;
  ASSERT_TRUE(std::regex_search(run.out, first,
                                std::regex("^Runtime error 5 at 0x([0-9A-F]{8})\r\n")))
      << run.out;
  // Line 2 repeats the failing step's address; its callers follow; an empty line ends it.
  std::string rest = run.out.substr(static_cast<std::size_t>(first.length()));
  EXPECT_EQ(rest.substr(0, 14), "  0x" + first[1].str() + "\r\n");
  EXPECT_TRUE(std::regex_match(rest, std::regex("(  0x[0-9A-F]{8}\r\n){3,}\r\n"))) << rest;
  EXPECT_EQ(run.err, "");
}

TEST(FatalReport, AddressesAreTheSameFromRunToRun) {
  EXPECT_EQ(Report("5").out, Report("5").out);
}

TEST(FatalReport, NumbersAbove255EndAs255) {
  e2e::RunResult run = Report("300");
  EXPECT_EQ(run.out.rfind("Runtime error 300 at 0x", 0), 0u) << run.out;
  EXPECT_EQ(run.exitCode, 255);
}

TEST(FatalReport, AFailedReportKeepsTheExitCode) {
  e2e::RunOptions options;
  options.env = e2e::BaseEnv();
  options.stdoutFile = "/dev/full";
  EXPECT_EQ(e2e::Run({e2e::BinPath("fatal_report"), "162"}, options).exitCode, 162);
}

}  // namespace
