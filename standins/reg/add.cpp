// "add KEY /v NAME [/t REG_SZ|REG_DWORD] [/d DATA] [/f]": sets one value,
// creating its key as needed. An existing value is overwritten only with /f.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "command_line.h"
#include "registry.h"
#include "registry_store.h"

namespace {

enum AddSwitch { kName, kType, kData, kForce };
const std::vector<SwitchSpec> kAddSwitches = {
    {"/v", true}, {"/t", true}, {"/d", true}, {"/f", false}};

// A 32-bit number in decimal or, after "0x", in hexadecimal; nothing else.
bool ReadNumber(std::string_view text, std::uint32_t& number) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  const char* end = text.data() + text.size();
  std::from_chars_result read = std::from_chars(text.data(), end, number, base);
  return !text.empty() && read.ec == std::errc() && read.ptr == end;
}

}  // namespace

int RunAdd(const std::vector<std::string>& args) {
  std::string keyPath;
  std::string file;
  std::string problem;
  std::vector<GivenSwitch> given;
  if (!ReadVerbArgs(args, kAddSwitches, keyPath, given, problem)) return ReportProblem(problem);
  if (!given[kName].given) return ReportProblem("add needs /v NAME");
  RegistryValue value;
  value.name = given[kName].value;
  if (!ValidValueName(value.name)) return ReportProblem("a value name holds a control byte");
  std::string type = given[kType].given ? given[kType].value : "REG_SZ";
  const std::string& data = given[kData].value;
  if (EqualsIgnoreCase(type, "REG_DWORD")) {
    value.type = ValueType::Dword;
    if (!ReadNumber(data, value.number)) {
      return ReportProblem("REG_DWORD data must be a 32-bit number, decimal or 0x hexadecimal: \"" +
                           data + "\"");
    }
  } else if (EqualsIgnoreCase(type, "REG_SZ")) {
    value.text = data;
  } else {
    return ReportProblem("unsupported type " + type + ": this reg.exe keeps REG_SZ and REG_DWORD");
  }
  bool force = given[kForce].given;
  auto change = [&](Registry& registry, std::string& refusal) {
    const RegistryKey* key = FindKey(registry, keyPath);
    const RegistryValue* existing = key != nullptr ? FindValue(*key, value.name) : nullptr;
    if (!force && existing != nullptr) {
      refusal = "the value " + existing->name + " exists in " + key->path + ": give /f to overwrite it";
      return false;
    }
    SetValue(registry, keyPath, value);
    return true;
  };
  if (!RegistryFilePath(file, problem) || !ChangeRegistry(file, change, problem)) {
    return ReportProblem(problem);
  }
  return 0;
}
