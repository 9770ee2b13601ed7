#include "command_line.h"

#include <unistd.h>

#include "registry.h"
#include "registry_store.h"

bool ReadVerbArgs(const std::vector<std::string>& args, const std::vector<SwitchSpec>& specs,
                  std::string& keyPath, std::vector<GivenSwitch>& given, std::string& problem) {
  if (args.size() < 2) {
    problem = args[0] + " needs a key path";
    return false;
  }
  if (!CanonicalKeyPath(args[1], keyPath, problem)) return false;
  given.assign(specs.size(), GivenSwitch{});
  for (std::size_t at = 2; at < args.size(); ++at) {
    std::size_t which = 0;
    while (which < specs.size() && !EqualsIgnoreCase(args[at], specs[which].name)) ++which;
    if (which == specs.size()) {
      problem = "unknown switch or extra argument: " + args[at];
      return false;
    }
    if (given[which].given) {
      problem = "switch given twice: " + args[at];
      return false;
    }
    given[which].given = true;
    if (!specs[which].takesValue) continue;
    if (++at == args.size()) {
      problem = "switch without its value: " + args[at - 1];
      return false;
    }
    given[which].value = args[at];
  }
  return true;
}

int ReportProblem(std::string_view problem) {
  std::string line = (problem == kAccessDenied ? "" : "reg.exe: ") + std::string(problem) + "\n";
  // One write, so lines of concurrent runs do not mix; nothing is left to do if it fails.
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  static_cast<void>(ignored);
  return 1;
}
