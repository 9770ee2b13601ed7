// The lookup's reading of the registry listing: arbitrary bytes as
// "tsl_temp.txt", read in pieces of chosen sizes, against the line rules'
// reference: the slots hold its first lines, at most 10 are stored, and the
// folder is slot 5 from its 22nd character.
//
// Input: see DecodeChosenReads; with bit 7 of byte 0 set no file is written,
// and the reading must fail and change nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "chosen_reads.h"
#include "install_folder.h"
#include "scratch_folder.h"

namespace {

std::string listing;  // "tsl_temp.txt" in a scratch folder
constexpr std::string_view kUntouched = "(untouched)";

void WriteListing(const std::string& bytes) {
  std::FILE* file = std::fopen(listing.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    std::abort();
  }
}

// Fills the slots, the count and the folder with what no listing gives.
void MarkUntouched() {
  for (BoundedText<200>& slot : QueryLines) slot.Assign(kUntouched);
  QueryLineCount = -1;
  InstallFolder.Assign(kUntouched);
}

void CheckUntouched() {
  for (const BoundedText<200>& slot : QueryLines) {
    if (slot.View() != kUntouched) std::abort();
  }
  if (QueryLineCount != -1 || InstallFolder.View() != kUntouched) std::abort();
}

void CheckSlots(const std::vector<std::string>& lines) {
  std::size_t stored = lines.size() < 10 ? lines.size() : 10;
  if (QueryLineCount != static_cast<std::int32_t>(stored)) std::abort();
  for (std::size_t slot = 0; slot < 10; ++slot) {
    if (QueryLines[slot].View() != (slot < stored ? lines[slot] : std::string())) std::abort();
  }
  std::string line5 = stored >= 5 ? lines[4] : std::string();
  if (InstallFolder.View() != (line5.size() < 22 ? std::string() : line5.substr(21))) std::abort();
}

}  // namespace


extern "C" int LLVMFuzzerInitialize(int*, char***) {
  listing = fuzz_support::MakeScratchFolder("lookup-fuzz") + "/tsl_temp.txt";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::ChosenReads reads;
  if (!fuzz_support::DecodeChosenReads(data, size, reads)) return 0;
  bool missing = (reads.flags & 0x80u) != 0;
  if (missing) {
    unlink(listing.c_str());
  } else {
    WriteListing(reads.file);
  }
  MarkUntouched();
  fuzz_support::LimitReads(reads);
  bool read = ReadQueryFile(BoundedText<255>(listing));
  if (read == missing) std::abort();
  if (missing) {
    CheckUntouched();
  } else {
    CheckSlots(fuzz_support::ReferenceLines(reads.file));
  }
  return 0;
}
