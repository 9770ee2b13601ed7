// The C functions of compiler_support.cpp, built as handover.exe builds them
// (no runtime, its own entry point) and run under Wine: each case that fails
// prints its name; the exit code is the number of failures.
#include <windows.h>

#include <cstddef>

extern "C" {
void* memcpy(void* destination, const void* source, std::size_t count);
void* memmove(void* destination, const void* source, std::size_t count);
void* memset(void* destination, int value, std::size_t count);
int memcmp(const void* left, const void* right, std::size_t count);
std::size_t strlen(const char* text);
}

namespace {

// Called through pointers the compiler can't see through, so that every call
// reaches the functions under test rather than the compiler's own expansion.
void* (*volatile copy)(void*, const void*, std::size_t) = memcpy;
void* (*volatile move)(void*, const void*, std::size_t) = memmove;
void* (*volatile fill)(void*, int, std::size_t) = memset;
int (*volatile compare)(const void*, const void*, std::size_t) = memcmp;
std::size_t (*volatile length)(const char*) = strlen;

UINT failures = 0;

void Check(bool holds, const char* name) {
  if (holds) return;
  ++failures;
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), name, static_cast<DWORD>(length(name)), &written,
            nullptr);
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "\r\n", 2, &written, nullptr);
}

bool Same(const char* a, const char* b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

void CompareCases() {
  char master[120];
  char other[120];
  for (std::size_t i = 0; i < sizeof master; ++i) {
    master[i] = other[i] = static_cast<char>('A' + i % 26);
  }
  Check(compare(master, other, sizeof master) == 0, "memcmp: equal blocks give 0");
  other[119] = 'z';
  Check(compare(master, other, sizeof master) < 0, "memcmp: a higher last byte right gives < 0");
  Check(compare(other, master, sizeof master) > 0, "memcmp: a higher last byte left gives > 0");
  Check(compare(master, other, 119) == 0, "memcmp: bytes past the count are not compared");
  other[119] = master[119];
  other[3] = '\x01';
  Check(compare(master, other, sizeof master) > 0, "memcmp: a lower byte on the right gives > 0");
  Check(compare(other, master, sizeof master) < 0, "memcmp: a lower byte on the left gives < 0");
  const char high[] = {'\x80'};
  const char low[] = {'\x7f'};
  Check(compare(high, low, 1) > 0, "memcmp: bytes compare as unsigned");
  Check(compare(high, low, 0) == 0, "memcmp: a count of 0 gives 0");
}

void CopyCases() {
  char block[16] = "0123456789";
  char to[16] = {};
  Check(copy(to, block, 11) == to && Same(to, "0123456789", 11), "memcpy: copies the bytes");
  Check(move(block + 2, block, 8) == block + 2 && Same(block, "0101234567", 10),
        "memmove: an overlap upwards keeps the source's bytes");
  Check(move(block, block + 2, 8) == block && Same(block, "0123456767", 10),
        "memmove: an overlap downwards keeps the source's bytes");
  Check(fill(block + 1, 'x', 3) == block + 1 && Same(block, "0xxx456767", 10),
        "memset: fills the count and no further");
  Check(length("") == 0 && length("four") == 4, "strlen: counts up to the NUL");
}

}  // namespace

extern "C" void __stdcall Start() {
  CompareCases();
  CopyCases();
  ExitProcess(failures);
}
