// The registry the stand-in reg.exe keeps: keys under HKEY_LOCAL_MACHINE
// holding string and 32-bit values, names compared without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ascii_case.h"

enum class ValueType { String, Dword };

struct RegistryValue {
  std::string name;              // spelled as first written
  ValueType type = ValueType::String;
  std::string text;              // the data of a String value, any bytes but NUL
  std::uint32_t number = 0;      // the data of a Dword value
};

struct RegistryKey {
  std::string path;              // "HKEY_LOCAL_MACHINE\..." spelled as first written
  std::vector<RegistryValue> values;
};

// Keys in the order they were created; a key's parents come before it.
struct Registry {
  std::vector<RegistryKey> keys;
};

constexpr std::string_view kRootKey = "HKEY_LOCAL_MACHINE";

// True for the bytes a name or a quoted string may hold as they are: all but
// the control bytes (0 to 31 and 127), TAB excepted.
bool QuotedFormCarries(char byte);

// Checks a key path and spells its root in full ("HKLM\A" gives
// "HKEY_LOCAL_MACHINE\A"). False, with `problem` set, for another root, an
// empty key name or a control byte.
bool CanonicalKeyPath(std::string_view given, std::string& path, std::string& problem);

// True when every byte of a value name passes QuotedFormCarries.
bool ValidValueName(std::string_view name);

// The key with this canonical path (any case), or null.
const RegistryKey* FindKey(const Registry& registry, std::string_view path);

// The value of this name (any case) in `key`, or null.
const RegistryValue* FindValue(const RegistryKey& key, std::string_view name);

// Puts `value` under the key `path` (canonical), creating that key and the
// keys above it as needed. A value of the same name is replaced in place and
// keeps its spelling; so do existing keys on the path.
void SetValue(Registry& registry, std::string_view path, RegistryValue value);

// "REG_SZ" or "REG_DWORD".
std::string_view TypeName(ValueType type);
