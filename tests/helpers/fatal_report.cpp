// Makes the fatal report for the I/O error number given as argv[1], two calls
// deep, so a test can check the report's lines and the exit code.
#include <cstdlib>

#include "process_end.h"
#include "std_stream.h"

namespace {

__attribute__((noinline)) void FailingStep(std::uint16_t number) { ReportFatalIo(number); }

__attribute__((noinline)) void Stage(std::uint16_t number) {
  FailingStep(number);
  std::abort();  // keeps the call above from being a tail call
}

}  // namespace

int main(int argc, char** argv) {
  TakeStdHandles();
  Stage(static_cast<std::uint16_t>(argc > 1 ? std::atoi(argv[1]) : 5));
}
