// The stand-in reg.exe's command line over arbitrary arguments, against a
// reference grammar of a verb's arguments: KEY, then switches of the verb in
// any order, each at most once, those that take a value followed by it.
// It must accept and refuse exactly where the grammar does and give back the
// same switches; refusals say why, and an accepted key path is canonical.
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

std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

// The switches the grammar reads from args[2...], given[i] answering specs[i];
// false where the grammar refuses them. The key path itself (args[1]) is
// judged by the key-path rules, which the registry text's fuzzer covers.
bool ReferenceSwitches(const std::vector<std::string>& args, const std::vector<SwitchSpec>& specs,
                       std::vector<GivenSwitch>& given) {
  given.assign(specs.size(), GivenSwitch{});
  std::size_t at = 2;
  while (at < args.size()) {
    const std::string word = Lower(args[at++]);
    std::size_t which = specs.size();
    for (std::size_t i = 0; i < specs.size(); ++i) {
      if (word == specs[i].name) which = i;
    }
    if (which == specs.size() || given[which].given) return false;
    given[which].given = true;
    if (specs[which].takesValue) {
      if (at == args.size()) return false;
      given[which].value = args[at++];
    }
  }
  return true;
}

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
  std::string referenceKey;
  std::string problem;
  std::vector<GivenSwitch> expected;
  bool accepted = args.size() >= 2 && CanonicalKeyPath(args[1], referenceKey, problem) &&
                  ReferenceSwitches(args, specs, expected);

  std::string keyPath;
  std::vector<GivenSwitch> given;
  problem.clear();
  bool ok = ReadVerbArgs(args, specs, keyPath, given, problem);
  if (ok != accepted) std::abort();
  if (!ok) {
    if (problem.empty()) std::abort();
    return 0;
  }
  if (keyPath != referenceKey || given.size() != specs.size()) std::abort();
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (given[i].given != expected[i].given || given[i].value != expected[i].value) std::abort();
  }
  // Canonical: reading the path again changes nothing.
  std::string again;
  if (!CanonicalKeyPath(keyPath, again, problem) || again != keyPath) std::abort();
  if (keyPath.compare(0, kRootKey.size(), kRootKey) != 0) std::abort();
  return 0;
}
