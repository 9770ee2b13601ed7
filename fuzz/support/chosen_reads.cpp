#include "chosen_reads.h"

#include "read_fault.h"

namespace fuzz_support {
namespace {

constexpr std::size_t kLineCapacity = 200;
constexpr char kCtrlZ = 26;

}  // namespace

bool DecodeChosenReads(const std::uint8_t* data, std::size_t size, ChosenReads& reads) {
  if (size == 0) return false;
  std::size_t sizeCount = data[0] & 0x0Fu;
  if (size < 1 + sizeCount) return false;
  reads.flags = static_cast<std::uint8_t>(data[0] & 0xF0u);
  reads.sizes.clear();
  for (std::size_t i = 0; i < sizeCount; ++i) reads.sizes.push_back(DWORD{data[1 + i]} + 1);
  reads.file.assign(reinterpret_cast<const char*>(data) + 1 + sizeCount, size - 1 - sizeCount);
  return true;
}

void LimitReads(const ChosenReads& reads) { posix_layer::LimitReadFileSizes(reads.sizes); }

std::vector<std::string> ReferenceLines(const std::string& file) {
  std::size_t end = file.size();
  for (std::size_t at = 1; at < file.size(); ++at) {
    char before = file[at - 1];
    if (file[at] == kCtrlZ && (before == '\r' || before == '\n')) {
      end = at;
      break;
    }
  }
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // characters since the last line end
  for (std::size_t at = 0; at < end; ++at) {
    char c = file[at];
    if (c == '\r' || c == '\n') {
      lines.push_back(line.substr(0, kLineCapacity));
      line.clear();
      open = false;
      if (c == '\r' && at + 1 < end && file[at + 1] == '\n') ++at;
    } else {
      line += c;
      open = true;
    }
  }
  if (open || lines.empty()) lines.push_back(line.substr(0, kLineCapacity));
  return lines;
}

}  // namespace fuzz_support
