// The terminal's answer to a cursor position query, as the POSIX console
// reads it, over arbitrary bytes: against a plain reading of its form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include "console_model.h"

namespace {

// A number of the reply: decimal digits, of value at most 32767.
bool ReferenceNumber(const std::string& digits, int* number) {
  std::size_t first = digits.find_first_not_of('0');
  std::string significant = first == std::string::npos ? "0" : digits.substr(first);
  if (significant.size() > 5 || std::stoi(significant) > 32767) return false;
  *number = std::stoi(significant);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string reply(reinterpret_cast<const char*>(data), size);
  // The reply ends in ESC [ row ; column R; anything may come before it.
  static const std::regex kForm("\x1b\\[([0-9]+);([0-9]+)R$");
  std::smatch match;
  int row = 0;
  int column = 0;
  bool expected = std::regex_search(reply, match, kForm) && ReferenceNumber(match[1], &row) &&
                  ReferenceNumber(match[2], &column);
  int gotRow = -1;
  int gotColumn = -1;
  bool got = posix_layer::ParseCursorReply(reply, &gotRow, &gotColumn);
  if (got != expected || (got && (gotRow != row || gotColumn != column))) std::abort();
  return 0;
}
