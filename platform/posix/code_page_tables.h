// The byte tables of the POSIX layer's code pages, generated from glibc's
// iconv when the layer is built (tables/code_page_tables_from_iconv.cpp).
#pragma once

#include <cstddef>

// What a byte alone, or a pair, stands for when it is no letter of its own.
constexpr char16_t kLeadByteUnit = 0xFFFF;  // a byte alone: the first of a pair
constexpr char16_t kUnmappedUnit = 0xFFFE;  // no letter of the page

struct CodePageTable {
  unsigned page;
  const char16_t* bytes;      // 256: the letter of each byte alone
  const unsigned char* rows;  // 256: the row in `pairs` of each lead byte
  const char16_t* pairs;      // 256 a lead byte, by trail byte; null in a single-byte page
};

// 437, 850, 1252, 932, 936, 949 and 950; the generated file checks the count.
constexpr std::size_t kCodePageTableCount = 7;
extern const CodePageTable kCodePageTables[kCodePageTableCount];
