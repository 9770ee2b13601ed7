// The stand-in registry's file text both ways. Byte 0 chooses:
//  even: the rest is a registry text; whatever it reads as is written back,
//        and that text reads back as the same registry and writes unchanged;
//  odd:  the rest, split at NUL bytes into (key, name, type, data) fields,
//        builds a registry, which its written text gives back exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "registry.h"
#include "registry_text.h"

namespace {

bool SameRegistry(const Registry& a, const Registry& b) {
  if (a.keys.size() != b.keys.size()) return false;
  for (std::size_t k = 0; k < a.keys.size(); ++k) {
    const RegistryKey& x = a.keys[k];
    const RegistryKey& y = b.keys[k];
    if (x.path != y.path || x.values.size() != y.values.size()) return false;
    for (std::size_t v = 0; v < x.values.size(); ++v) {
      const RegistryValue& p = x.values[v];
      const RegistryValue& q = y.values[v];
      if (p.name != q.name || p.type != q.type) return false;
      if (p.type == ValueType::String ? p.text != q.text : p.number != q.number) return false;
    }
  }
  return true;
}

// Reads `text` back and checks it gives `registry` and writes as `text`.
void CheckReadsBack(const std::string& text, const Registry& registry) {
  RegistryParse again = ParseRegistryText(text);
  if (!again.ok || !SameRegistry(again.registry, registry)) std::abort();
  if (FormatRegistryText(again.registry) != text) std::abort();
}

std::vector<std::string> SplitAtNul(std::string_view text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t nul = text.find('\0'); nul != std::string_view::npos;
       nul = text.find('\0', start)) {
    fields.emplace_back(text.substr(start, nul - start));
    start = nul + 1;
  }
  fields.emplace_back(text.substr(start));
  return fields;
}

Registry BuildRegistry(std::string_view fields) {
  Registry registry;
  std::vector<std::string> parts = SplitAtNul(fields);
  for (std::size_t at = 0; at + 4 <= parts.size(); at += 4) {
    std::string path;
    std::string problem;
    if (!CanonicalKeyPath(std::string(kRootKey) + "\\" + parts[at], path, problem)) continue;
    if (!ValidValueName(parts[at + 1])) continue;
    RegistryValue value;
    value.name = parts[at + 1];
    const std::string& data = parts[at + 3];
    if (!parts[at + 2].empty() && (parts[at + 2][0] & 1) != 0) {
      value.type = ValueType::Dword;
      for (char c : data) value.number = value.number * 131u + static_cast<unsigned char>(c);
    } else {
      value.text = data;
    }
    SetValue(registry, path, value);
  }
  return registry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    RegistryParse parsed = ParseRegistryText(rest);
    if (!parsed.ok) {
      if (parsed.problem.empty() || parsed.line == 0) std::abort();
      return 0;
    }
    CheckReadsBack(FormatRegistryText(parsed.registry), parsed.registry);
  } else {
    Registry built = BuildRegistry(rest);
    CheckReadsBack(FormatRegistryText(built), built);
  }
  return 0;
}
