// The lead bytes of the double-byte code pages as Windows has them, what its
// IsDBCSLeadByteEx answers for each byte: the POSIX layer's pages take them
// from here, not from glibc's iconv, whose 949 lacks C9 and FE and whose 950
// has only A1 to F9 (the rows it lacks are Windows' user-defined ones).
#pragma once

struct LeadByteRange {
  unsigned first;
  unsigned last;
};

struct PageLeadBytes {
  unsigned page;
  LeadByteRange ranges[2];  // an unused one is {1, 0}
};

constexpr PageLeadBytes kPageLeadBytes[] = {
    {932, {{0x81, 0x9F}, {0xE0, 0xFC}}},
    {936, {{0x81, 0xFE}, {1, 0}}},
    {949, {{0x81, 0xFE}, {1, 0}}},
    {950, {{0x81, 0xFE}, {1, 0}}},
};

// True when `byte` is a lead byte of `page`; never in a single-byte page.
constexpr bool IsLeadByteOf(unsigned page, unsigned byte) {
  for (const PageLeadBytes& lead : kPageLeadBytes) {
    if (lead.page != page) continue;
    for (const LeadByteRange& range : lead.ranges) {
      if (byte >= range.first && byte <= range.last) return true;
    }
  }
  return false;
}
