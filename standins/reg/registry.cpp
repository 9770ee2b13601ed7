#include "registry.h"

#include <cstddef>
#include <utility>

namespace {

// Position of the key with this path in `registry`, or keys.size().
std::size_t KeyIndex(const Registry& registry, std::string_view path) {
  std::size_t index = 0;
  while (index < registry.keys.size() && !EqualsIgnoreCase(registry.keys[index].path, path)) ++index;
  return index;
}

// The key at `path` (spelled as given when it is new), created if missing;
// returns its stored path.
std::string EnsureKey(Registry& registry, std::string_view path) {
  std::size_t index = KeyIndex(registry, path);
  if (index == registry.keys.size()) registry.keys.push_back(RegistryKey{std::string(path), {}});
  return registry.keys[index].path;
}

}  // namespace

bool QuotedFormCarries(char byte) {
  unsigned char code = static_cast<unsigned char>(byte);
  return code == '\t' || (code >= 32 && code != 127);
}

bool CanonicalKeyPath(std::string_view given, std::string& path, std::string& problem) {
  std::string_view root = given.substr(0, given.find('\\'));
  if (!EqualsIgnoreCase(root, kRootKey) && !EqualsIgnoreCase(root, "HKLM")) {
    problem = "only keys under HKEY_LOCAL_MACHINE are kept here: " + std::string(given);
    return false;
  }
  std::string_view rest = given.substr(root.size());
  for (char c : rest) {
    if (!QuotedFormCarries(c)) {
      problem = "a key name holds a control byte: " + std::string(given);
      return false;
    }
  }
  if (rest.find("\\\\") != std::string_view::npos || (!rest.empty() && rest.back() == '\\')) {
    problem = "a key name is empty: " + std::string(given);
    return false;
  }
  path = std::string(kRootKey) + std::string(rest);
  return true;
}

bool ValidValueName(std::string_view name) {
  for (char c : name) {
    if (!QuotedFormCarries(c)) return false;
  }
  return true;
}

const RegistryKey* FindKey(const Registry& registry, std::string_view path) {
  std::size_t index = KeyIndex(registry, path);
  return index < registry.keys.size() ? &registry.keys[index] : nullptr;
}

const RegistryValue* FindValue(const RegistryKey& key, std::string_view name) {
  for (const RegistryValue& value : key.values) {
    if (EqualsIgnoreCase(value.name, name)) return &value;
  }
  return nullptr;
}

void SetValue(Registry& registry, std::string_view path, RegistryValue value) {
  // Walk down from the root: each level keeps the spelling it already has.
  std::string spelled(kRootKey);
  std::size_t at = path.find('\\');
  while (at != std::string_view::npos) {
    std::size_t next = path.find('\\', at + 1);
    std::string_view name = path.substr(at, next == std::string_view::npos ? next : next - at);
    spelled += name;
    spelled = EnsureKey(registry, spelled);
    at = next;
  }
  if (path == kRootKey) EnsureKey(registry, kRootKey);
  RegistryKey& key = registry.keys[KeyIndex(registry, spelled)];
  for (RegistryValue& existing : key.values) {
    if (EqualsIgnoreCase(existing.name, value.name)) {
      value.name = std::move(existing.name);
      existing = std::move(value);
      return;
    }
  }
  key.values.push_back(std::move(value));
}

std::string_view TypeName(ValueType type) {
  return type == ValueType::String ? "REG_SZ" : "REG_DWORD";
}
