// The stand-in reg.exe: "query" and "add" on a registry kept in a text file.
#include <string>
#include <vector>

#include "command_line.h"
#include "registry.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.empty()) {
    return ReportProblem("no operation given: use query KEY /v NAME, or add KEY /v NAME "
                         "[/t REG_SZ|REG_DWORD] [/d DATA] [/f]");
  }
  if (EqualsIgnoreCase(args[0], "query")) return RunQuery(args);
  if (EqualsIgnoreCase(args[0], "add")) return RunAdd(args);
  return ReportProblem("unknown operation " + args[0] + ": this reg.exe does query and add");
}
