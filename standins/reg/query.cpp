// "query KEY /v NAME": the listing of one value, its data at line 5, column 22.
#include <unistd.h>

#include <charconv>
#include <string>

#include "command_line.h"
#include "registry.h"
#include "registry_store.h"
#include "win32.h"
#include "write_all.h"

namespace {

std::string DataText(const RegistryValue& value) {
  if (value.type == ValueType::String) return value.text;
  char digits[8];
  std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value.number, 16);
  return "0x" + std::string(digits, end.ptr);
}

// `text` from the ANSI code page, the page of the command lines that stored it,
// into the console's output code page, the one reg.exe writes a listing in: a
// character that page lacks becomes "?". Unchanged where the pages agree.
std::string InConsolePage(const std::string& text) {
  UINT page = GetConsoleOutputCP();
  if (text.empty() || page == GetACP()) return text;
  int size = static_cast<int>(text.size());
  std::u16string wide(text.size(), u'\0');
  int units = MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), size);
  // A double-byte letter may take one byte in the other page, or two.
  std::string shown(2 * text.size(), '\0');
  int bytes = units == 0 ? 0
                         : WideCharToMultiByte(page, 0, wide.data(), units, shown.data(), 2 * size,
                                               nullptr, nullptr);
  if (bytes == 0) return text;  // a page without a table here: the bytes as they are
  shown.resize(static_cast<std::size_t>(bytes));
  return shown;
}

}  // namespace

int RunQuery(const std::vector<std::string>& args) {
  std::string keyPath;
  std::string file;
  std::string problem;
  std::vector<GivenSwitch> given;
  if (!ReadVerbArgs(args, {{"/v", true}}, keyPath, given, problem)) return ReportProblem(problem);
  if (!given[0].given) return ReportProblem("query needs /v NAME");
  Registry registry;
  if (!RegistryFilePath(file, problem) || !LoadRegistry(file, registry, problem)) {
    return ReportProblem(problem);
  }
  const RegistryKey* key = FindKey(registry, keyPath);
  if (key == nullptr) return ReportProblem("the key " + keyPath + " was not found");
  const RegistryValue* value = FindValue(*key, given[0].value);
  if (value == nullptr) {
    return ReportProblem("the value " + given[0].value + " was not found in " + key->path);
  }
  std::string listing = "\r\n! REG.EXE VERSION 3.0\r\n\r\n" + key->path + "\r\n    " + value->name +
                        "\t" + std::string(TypeName(value->type)) + "\t" + DataText(*value) +
                        "\r\n\r\n";
  if (!WriteAll(STDOUT_FILENO, InConsolePage(listing))) return ReportProblem("cannot write the listing");
  return 0;
}
