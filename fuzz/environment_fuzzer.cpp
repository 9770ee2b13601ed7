// The environment lookup over arbitrary blocks and names, against a plain
// reading of the lookup rules.
//
// Input: byte 0 gives the length of the wanted name, which follows; the rest
// is the block, to which the closing empty entry is added.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "command_runner.h"

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The value for `name`: entries in block order, each cut at 255 characters,
// named by the text before its first '='; the first whose name equals `name`
// with a to z folded gives everything after that '='. Empty when none does.
std::string ReferenceValue(const std::string& block, std::string_view name) {
  std::size_t start = 0;
  while (start < block.size() && block[start] != '\0') {
    std::size_t nul = block.find('\0', start);
    std::string entry = block.substr(start, nul - start).substr(0, 255);
    std::size_t equals = entry.find('=');
    if (equals != std::string::npos && equals > 0 && Upper(entry.substr(0, equals)) == Upper(name)) {
      return entry.substr(equals + 1);
    }
    start = nul + 1;
  }
  return std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t nameLength = data[0];
  if (size < 1 + nameLength) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  std::string_view name(text + 1, nameLength);
  std::string block(text + 1 + nameLength, size - 1 - nameLength);
  block.append(2, '\0');

  BoundedText<255> value = FindEnvironmentValue(block.c_str(), name);
  if (value.View() != ReferenceValue(block, name)) std::abort();
  return 0;
}
