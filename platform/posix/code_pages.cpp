// Code pages of the POSIX layer: the console's output page (OEM) and the ANSI
// page, 437 and 1252 unless HANDOVER_CODE_PAGES gives "OEM:ANSI" (for example
// "932:932"), with the letters glibc's iconv gives for pages 437, 850, 1252
// and the double-byte 932, 936, 949 and 950, and Windows' own lead bytes
// (code_page_tables.h).
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "code_page_tables.h"
#include "win32_subset.h"

namespace {

struct CodePages {
  UINT oem;
  UINT ansi;
};

CodePages ChosenPages() {
  CodePages pages{437, 1252};
  const char* setting = std::getenv("HANDOVER_CODE_PAGES");
  if (setting == nullptr) return pages;
  char* end = nullptr;
  unsigned long oem = std::strtoul(setting, &end, 10);
  if (end == setting || *end != ':') return pages;
  const char* second = end + 1;
  unsigned long ansi = std::strtoul(second, &end, 10);
  if (end == second || *end != '\0') return pages;
  return CodePages{static_cast<UINT>(oem), static_cast<UINT>(ansi)};
}

// The table of page `page` (CP_ACP and CP_OEMCP resolved), or nullptr for a
// page this layer has no table of.
const CodePageTable* TableOf(UINT page) {
  if (page == CP_ACP) page = GetACP();
  if (page == CP_OEMCP) page = GetConsoleOutputCP();
  for (std::size_t i = 0; i < kCodePageTableCount; ++i) {
    if (kCodePageTables[i].page == page) return &kCodePageTables[i];
  }
  return nullptr;
}

// Where in `table.pairs` the pair of `lead` and `trail` stands.
std::size_t PairAt(const CodePageTable& table, unsigned lead, unsigned trail) {
  return static_cast<std::size_t>(table.rows[lead]) * 256u + trail;
}

// The letter that starts at `bytes[at]`, `at` moved past it. A lead byte takes
// the byte after it along, whatever that is, but a NUL (the end of a text); a
// byte or pair that is no letter, and a lead byte at the end, give U+FFFD,
// as Windows gives for an invalid sequence.
char16_t NextLetter(const CodePageTable& table, const unsigned char* bytes, int length, int& at) {
  unsigned char byte = bytes[at++];
  char16_t letter = table.bytes[byte];
  if (letter == kLeadByteUnit) {
    letter = kUnmappedUnit;
    if (at < length && bytes[at] != 0) letter = table.pairs[PairAt(table, byte, bytes[at++])];
  }
  return letter == kUnmappedUnit ? u'\uFFFD' : letter;
}

// Each letter's bytes in the page of `table`: 0x100 and the byte, 0x20000 and
// the pair, 0 for a letter the page lacks; the first in the table's order where
// a page has two. Made once for each page, on first use.
std::uint32_t Encoding(const CodePageTable& table, char16_t letter) {
  static std::vector<std::uint32_t> encodings[kCodePageTableCount];
  static std::once_flag made[kCodePageTableCount];
  std::size_t index = static_cast<std::size_t>(&table - kCodePageTables);
  std::call_once(made[index], [&table, &encoding = encodings[index]] {
    encoding.assign(0x10000, 0);
    auto set = [&encoding](char16_t unit, std::uint32_t bytes) {
      if (unit != kLeadByteUnit && unit != kUnmappedUnit && encoding[unit] == 0) encoding[unit] = bytes;
    };
    for (unsigned byte = 0; byte < 256; ++byte) set(table.bytes[byte], 0x100u | byte);
    for (unsigned lead = 0; table.pairs != nullptr && lead < 256; ++lead) {
      if (table.bytes[lead] != kLeadByteUnit) continue;
      for (unsigned trail = 0; trail < 256; ++trail) {
        set(table.pairs[PairAt(table, lead, trail)], 0x20000u | lead << 8 | trail);
      }
    }
  });
  return encodings[index][letter];
}

// The bytes of `letter` in `table`'s page into `out` (two at most); their
// count, 0 when the page lacks the letter.
int LetterBytes(const CodePageTable& table, char16_t letter, char* out) {
  std::uint32_t bytes = Encoding(table, letter);
  if (bytes >= 0x20000u) {
    out[0] = static_cast<char>((bytes >> 8) & 0xFF);
    out[1] = static_cast<char>(bytes & 0xFF);
    return 2;
  }
  out[0] = static_cast<char>(bytes & 0xFF);
  return bytes == 0 ? 0 : 1;
}

// The common checks of both conversions; false with the last error set.
bool ValidRequest(const CodePageTable* table, DWORD flags, const void* input, int inputLength) {
  if (table == nullptr || input == nullptr || inputLength == 0 || inputLength < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (flags != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return false;
  }
  return true;
}

template <typename Char>
int LengthOf(const Char* text, int given) {
  if (given != -1) return given;
  int length = 0;
  while (text[length] != 0) ++length;
  return length + 1;  // the terminator is converted too
}

// The count to return once `length` units are converted into a buffer of
// `room` (0: the count is only asked for); 0 with ERROR_INSUFFICIENT_BUFFER
// when they don't fit.
int Fits(int length, int room) {
  if (room != 0 && length > room) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return length;
}

}  // namespace

UINT GetACP() { return ChosenPages().ansi; }

UINT GetConsoleOutputCP() { return ChosenPages().oem; }

BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
  const CodePageTable* table = TableOf(CodePage);
  if (table == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return table->bytes[TestChar] == kLeadByteUnit ? TRUE : FALSE;
}

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
  const CodePageTable* table = TableOf(CodePage);
  if (!ValidRequest(table, dwFlags, lpMultiByteStr, cbMultiByte)) return 0;
  int length = LengthOf(lpMultiByteStr, cbMultiByte);
  const auto* bytes = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
  int units = 0;
  for (int at = 0; at < length; ++units) NextLetter(*table, bytes, length, at);
  units = Fits(units, cchWideChar);
  if (units == 0 || cchWideChar == 0) return units;
  for (int at = 0, unit = 0; at < length; ++unit) {
    lpWideCharStr[unit] = NextLetter(*table, bytes, length, at);
  }
  return units;
}

// No best fit: a letter the page lacks becomes the default character ("?"
// unless one is given) and sets *lpUsedDefaultChar.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar) {
  const CodePageTable* table = TableOf(CodePage);
  if (!ValidRequest(table, dwFlags, lpWideCharStr, cchWideChar)) return 0;
  int units = LengthOf(lpWideCharStr, cchWideChar);
  if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = FALSE;
  char letter[2];
  int length = 0;
  for (int i = 0; i < units; ++i) {
    int count = LetterBytes(*table, lpWideCharStr[i], letter);
    length += count == 0 ? 1 : count;
  }
  length = Fits(length, cbMultiByte);
  if (length == 0 || cbMultiByte == 0) return length;
  for (int i = 0, at = 0; i < units; ++i) {
    int count = LetterBytes(*table, lpWideCharStr[i], letter);
    if (count == 0) {
      letter[0] = lpDefaultChar != nullptr ? *lpDefaultChar : '?';
      count = 1;
      if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = TRUE;
    }
    for (int b = 0; b < count; ++b) lpMultiByteStr[at++] = letter[b];
  }
  return length;
}
