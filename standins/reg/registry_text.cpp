#include "registry_text.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kDwordTag = "dword:";
constexpr std::string_view kHexStringTag = "hex(1):";
constexpr std::size_t kDwordDigits = 8;
constexpr char kHexDigits[] = "0123456789abcdef";

// The text's lines and how far reading has come.
struct LineReader {
  std::string_view text;
  std::size_t next = 0;    // offset of the line after the one last taken
  std::size_t number = 0;  // number of the line last taken, from 1
};

// Takes the next line without its LF or CR LF; false at the end of the text.
bool TakeLine(LineReader& reader, std::string_view& line) {
  if (reader.next >= reader.text.size()) return false;
  std::size_t end = std::min(reader.text.find('\n', reader.next), reader.text.size());
  line = reader.text.substr(reader.next, end - reader.next);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  reader.next = end + 1;
  ++reader.number;
  return true;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the quoted text that opens `line` into `out`, undoing the \\ and \"
// escapes; `end` is set just past the closing quote.
bool ReadQuoted(std::string_view line, std::size_t& end, std::string& out, std::string& problem) {
  std::size_t at = 1;
  while (at < line.size()) {
    char c = line[at++];
    if (c == '"') {
      end = at;
      return true;
    }
    if (c == '\\') {
      if (at == line.size() || (line[at] != '\\' && line[at] != '"')) {
        problem = "a backslash in quotes must be followed by \\ or \"";
        return false;
      }
      c = line[at++];
    } else if (!QuotedFormCarries(c)) {
      problem = "a control byte stands in quotes (such strings are written as hex(1))";
      return false;
    }
    out.push_back(c);
  }
  problem = "the closing double quote is missing";
  return false;
}

bool ReadDword(std::string_view digits, std::uint32_t& number, std::string& problem) {
  if (digits.size() != kDwordDigits ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return HexValue(c) >= 0; })) {
    problem = "dword: must be followed by exactly 8 hex digits";
    return false;
  }
  number = 0;
  for (char c : digits) number = number << 4 | static_cast<std::uint32_t>(HexValue(c));
  return true;
}

// Reads "xx,xx,...,00" from `list`, going on to the next line after ",\".
bool ReadHexString(LineReader& reader, std::string_view list, std::string& out,
                   std::string& problem) {
  std::string bytes;
  for (;;) {
    if (list.size() < 2 || HexValue(list[0]) < 0 || HexValue(list[1]) < 0) {
      problem = "hex(1): wants bytes of two hex digits, separated by commas";
      return false;
    }
    bytes.push_back(static_cast<char>(HexValue(list[0]) * 16 + HexValue(list[1])));
    list.remove_prefix(2);
    if (list.empty()) break;
    if (list[0] != ',') {
      problem = "hex(1): wants bytes of two hex digits, separated by commas";
      return false;
    }
    list.remove_prefix(1);
    if (list != "\\") continue;
    if (!TakeLine(reader, list)) {
      problem = "the hex(1): list goes on past the end of the file";
      return false;
    }
    list.remove_prefix(std::min(list.find_first_not_of(' '), list.size()));
  }
  if (bytes.find('\0') != bytes.size() - 1) {
    problem = "hex(1): string data must end in 00 and hold no other 00";
    return false;
  }
  bytes.pop_back();
  out = std::move(bytes);
  return true;
}

bool ReadKeyLine(std::string_view line, Registry& registry, std::string& problem) {
  if (line.size() < 2 || line.back() != ']') {
    problem = "a key line must end in ]";
    return false;
  }
  std::string path;
  if (!CanonicalKeyPath(line.substr(1, line.size() - 2), path, problem)) return false;
  if (FindKey(registry, path) != nullptr) {
    problem = "the key " + path + " is listed twice";
    return false;
  }
  registry.keys.push_back(RegistryKey{std::move(path), {}});
  return true;
}

bool ReadValueLine(LineReader& reader, std::string_view line, RegistryKey& key,
                   std::string& problem) {
  RegistryValue value;
  std::size_t end = 0;
  if (!ReadQuoted(line, end, value.name, problem)) return false;
  if (FindValue(key, value.name) != nullptr) {
    problem = "the value \"" + value.name + "\" is listed twice in its key";
    return false;
  }
  if (end == line.size() || line[end] != '=') {
    problem = "the value name must be followed by =";
    return false;
  }
  std::string_view data = line.substr(end + 1);
  bool fine = false;
  if (StartsWith(data, "\"")) {
    fine = ReadQuoted(data, end, value.text, problem);
    if (fine && end != data.size()) {
      problem = "nothing may follow the closing double quote";
      fine = false;
    }
  } else if (StartsWith(data, kDwordTag)) {
    value.type = ValueType::Dword;
    fine = ReadDword(data.substr(kDwordTag.size()), value.number, problem);
  } else if (StartsWith(data, kHexStringTag)) {
    fine = ReadHexString(reader, data.substr(kHexStringTag.size()), value.text, problem);
  } else {
    problem = "the data must be \"text\", dword:XXXXXXXX or hex(1):...";
  }
  if (fine) key.values.push_back(std::move(value));
  return fine;
}

void AppendHexByte(std::string& out, unsigned char byte) {
  out.push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 15]);
}

void AppendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendData(std::string& out, const RegistryValue& value) {
  if (value.type == ValueType::Dword) {
    out += kDwordTag;
    for (unsigned shift = 32; shift > 0; shift -= 8) {
      AppendHexByte(out, static_cast<unsigned char>(value.number >> (shift - 8)));
    }
  } else if (std::all_of(value.text.begin(), value.text.end(), QuotedFormCarries)) {
    AppendQuoted(out, value.text);
  } else {
    out += kHexStringTag;
    for (char c : value.text) {
      AppendHexByte(out, static_cast<unsigned char>(c));
      out.push_back(',');
    }
    out += "00";
  }
}

}  // namespace

RegistryParse ParseRegistryText(std::string_view text) {
  RegistryParse result;
  LineReader reader{text};
  std::string_view line;
  std::string problem;
  bool fine = !TakeLine(reader, line) || line == kHeader;
  if (!fine) problem = "the first line must be REGEDIT4";
  while (fine && TakeLine(reader, line)) {
    if (StartsWith(line, "[")) {
      fine = ReadKeyLine(line, result.registry, problem);
    } else if (StartsWith(line, "\"") && !result.registry.keys.empty()) {
      fine = ReadValueLine(reader, line, result.registry.keys.back(), problem);
    } else if (StartsWith(line, "\"")) {
      problem = "a value line must come after a [key] line";
      fine = false;
    } else if (!line.empty()) {
      problem = "a line must be empty, a [key] line or a \"name\"=data line";
      fine = false;
    }
  }
  result.ok = fine;
  if (!fine) {
    result.line = reader.number;
    result.problem = std::move(problem);
  }
  return result;
}

std::string FormatRegistryText(const Registry& registry) {
  std::string out(kHeader);
  out += "\n\n";
  for (const RegistryKey& key : registry.keys) {
    out += "[" + key.path + "]\n";
    for (const RegistryValue& value : key.values) {
      AppendQuoted(out, value.name);
      out.push_back('=');
      AppendData(out, value);
      out.push_back('\n');
    }
    out.push_back('\n');
  }
  return out;
}
