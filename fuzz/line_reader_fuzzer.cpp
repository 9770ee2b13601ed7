// The text-file line reader over arbitrary bytes, handed over in reads of
// arbitrary sizes, against a plain reading of the line rules.
//
// Input: see DecodeChosenReads. The file is an in-memory file whose every
// ReadFile is cut to the next chosen size, so the reader refills exactly at
// the chosen boundaries (256 bytes each when none is given).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "chosen_reads.h"
#include "posix_object.h"
#include "text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::ChosenReads reads;
  if (!fuzz_support::DecodeChosenReads(data, size, reads)) return 0;

  int fd = memfd_create("line_reader", MFD_CLOEXEC);
  if (fd < 0 || write(fd, reads.file.data(), reads.file.size()) != static_cast<ssize_t>(reads.file.size()) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    std::abort();
  }
  fuzz_support::LimitReads(reads);
  TextFile reader;
  reader.handle = posix_layer::NewFileHandle(fd);
  constexpr std::size_t kLineCapacity = 200;
  std::vector<std::string> lines;
  char chars[kLineCapacity];
  do {
    std::size_t length = ReadTextLineChars(reader, chars, kLineCapacity);
    lines.emplace_back(chars, length);
  } while (!AtTextEnd(reader));
  CloseTextFile(reader);

  if (lines != fuzz_support::ReferenceLines(reads.file)) std::abort();
  return 0;
}
