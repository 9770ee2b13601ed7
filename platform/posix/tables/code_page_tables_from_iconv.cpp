// Writes the POSIX layer's code-page tables as C++ on standard output, each
// page's letters read from glibc's iconv and its lead bytes from Windows' own
// (lead_bytes.h): the layer's programs include statically linked ones, where
// iconv would need its modules at run time.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../code_page_tables.h"
#include "lead_bytes.h"

namespace {

struct Page {
  const char* iconvName;
  unsigned number;
  // An unassigned byte stands for the C1 control of its value, both ways, as
  // page 1252's five do on Windows.
  bool unassignedAreControls;
};

constexpr Page kPages[] = {{"CP437", 437, false},  {"CP850", 850, false}, {"CP1252", 1252, true},
                           {"CP932", 932, false},  {"CP936", 936, false}, {"CP949", 949, false},
                           {"CP950", 950, false}};

// The one UTF-16 unit `bytes` stand for; kLeadByteUnit where they are the
// start of a longer letter, kUnmappedUnit where they are no letter.
char16_t Letter(iconv_t converter, const unsigned char* bytes, std::size_t count) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char in[2];
  std::memcpy(in, bytes, count);
  char16_t out[4];
  char* inAt = in;
  char* outAt = reinterpret_cast<char*>(out);
  std::size_t inLeft = count;
  std::size_t outLeft = sizeof out;
  if (iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
    return errno == EINVAL ? kLeadByteUnit : kUnmappedUnit;
  }
  return outLeft == sizeof out - sizeof out[0] ? out[0] : kUnmappedUnit;
}

void WriteArray(const char* type, const std::string& name, const std::vector<unsigned>& values) {
  std::printf("constexpr %s %s[%zu] = {", type, name.c_str(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::printf("%s0x%X,", i % 16 == 0 ? "\n    " : "", values[i]);
  }
  std::printf("\n};\n");
}

// Writes the arrays of one page and its entry of kCodePageTables into
// `entries`; false when iconv lacks the page.
bool WritePage(const Page& page, std::string& entries) {
  iconv_t converter = iconv_open("UTF-16LE", page.iconvName);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  std::vector<unsigned> bytes(256);
  std::vector<unsigned> rows(256);
  std::vector<unsigned> pairs;
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned char one[1] = {static_cast<unsigned char>(byte)};
    char16_t letter = Letter(converter, one, 1);
    if (letter == kUnmappedUnit && page.unassignedAreControls) letter = static_cast<char16_t>(byte);
    // Windows' lead bytes, not iconv's: a pair iconv has no letter for is unmapped.
    if (IsLeadByteOf(page.number, byte)) {
      letter = kLeadByteUnit;
    } else if (letter == kLeadByteUnit) {
      letter = kUnmappedUnit;
    }
    bytes[byte] = letter;
    if (letter != kLeadByteUnit) continue;
    rows[byte] = static_cast<unsigned>(pairs.size() / 256);
    for (unsigned trail = 0; trail < 256; ++trail) {
      unsigned char two[2] = {static_cast<unsigned char>(byte), static_cast<unsigned char>(trail)};
      char16_t pair = Letter(converter, two, 2);
      pairs.push_back(pair == kLeadByteUnit ? kUnmappedUnit : pair);
    }
  }
  iconv_close(converter);
  std::string name = "k" + std::to_string(page.number);
  WriteArray("char16_t", name + "Bytes", bytes);
  WriteArray("unsigned char", name + "Rows", rows);
  if (!pairs.empty()) WriteArray("char16_t", name + "Pairs", pairs);
  entries += "    {" + std::to_string(page.number) + ", " + name + "Bytes, " + name + "Rows, " +
             (pairs.empty() ? "nullptr" : name + "Pairs") + "},\n";
  return true;
}

}  // namespace

int main() {
  std::printf("// Generated from glibc's iconv by code_page_tables_from_iconv.\n"
              "#include \"code_page_tables.h\"\n\nnamespace {\n\n");
  std::string entries;
  for (const Page& page : kPages) {
    if (!WritePage(page, entries)) {
      static_cast<void>(
          std::fprintf(stderr, "code_page_tables_from_iconv: iconv lacks %s\n", page.iconvName));
      return 1;
    }
  }
  std::printf("\n}  // namespace\n\nstatic_assert(kCodePageTableCount == %zu);\n"
              "const CodePageTable kCodePageTables[kCodePageTableCount] = {\n%s};\n",
              std::size(kPages), entries.c_str());
  return 0;
}
