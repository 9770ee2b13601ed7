// The stand-in reg.exe's command line over arbitrary arguments: every verb's
// reading answers, refusals say why, and an accepted key path is canonical.
// Byte 0 chooses the verb (even: add, odd: query); the rest, split at NUL
// bytes, are the arguments after it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "registry.h"

namespace {

const std::vector<SwitchSpec> kAdd = {{"/v", true}, {"/t", true}, {"/d", true}, {"/f", false}};
const std::vector<SwitchSpec> kQuery = {{"/v", true}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  bool add = (data[0] & 1) == 0;
  std::vector<std::string> args = {add ? "add" : "query"};
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t start = 0;
  for (std::size_t nul = rest.find('\0'); nul != std::string::npos; nul = rest.find('\0', start)) {
    args.push_back(rest.substr(start, nul - start));
    start = nul + 1;
  }
  if (start < rest.size()) args.push_back(rest.substr(start));

  const std::vector<SwitchSpec>& specs = add ? kAdd : kQuery;
  std::string keyPath;
  std::vector<GivenSwitch> given;
  std::string problem;
  if (!ReadVerbArgs(args, specs, keyPath, given, problem)) {
    if (problem.empty()) std::abort();
    return 0;
  }
  if (given.size() != specs.size()) std::abort();
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (!specs[i].takesValue && !given[i].value.empty()) std::abort();
  }
  // Canonical: reading the path again changes nothing.
  std::string again;
  if (!CanonicalKeyPath(keyPath, again, problem) || again != keyPath) std::abort();
  if (keyPath.compare(0, kRootKey.size(), kRootKey) != 0) std::abort();
  return 0;
}
