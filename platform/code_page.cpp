#include "code_page.h"

#include "win32.h"

namespace {

// More than any text the tool converts (a folder of at most 179 characters).
constexpr int kMostUnits = 256;

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool SameUnits(const WCHAR* a, const WCHAR* b, int count) {
  for (int i = 0; i < count; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

bool ConsoleTextToAnsi(std::string_view text, char* ansi, std::size_t capacity,
                       std::size_t& length) {
  UINT consolePage = GetConsoleOutputCP();
  UINT ansiPage = GetACP();
  if (IsAscii(text) || consolePage == ansiPage) {
    if (text.size() > capacity) return false;
    for (std::size_t i = 0; i < text.size(); ++i) ansi[i] = text[i];
    length = text.size();
    return true;
  }
  if (text.size() > static_cast<std::size_t>(kMostUnits)) return false;
  WCHAR wide[kMostUnits];
  int units = MultiByteToWideChar(consolePage, 0, text.data(), static_cast<int>(text.size()),
                                  wide, kMostUnits);
  if (units == 0) return false;
  int bytes = WideCharToMultiByte(ansiPage, 0, wide, units, ansi, static_cast<int>(capacity),
                                  nullptr, nullptr);
  if (bytes == 0) return false;
  // A character the page lacks became the default character ("?"), or on
  // Windows a look-alike ("best fit"): only an exact conversion reads back the same.
  WCHAR back[kMostUnits];
  int backUnits = MultiByteToWideChar(ansiPage, 0, ansi, bytes, back, kMostUnits);
  if (backUnits != units || !SameUnits(back, wide, units)) return false;
  length = static_cast<std::size_t>(bytes);
  return true;
}

std::size_t LetterSize(char byte, UINT page) {
  return IsDBCSLeadByteEx(page, static_cast<BYTE>(byte)) ? 2u : 1u;
}

std::size_t LetterCount(std::string_view text, UINT page) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += LetterSize(text[at], page)) ++count;
  return count;
}
