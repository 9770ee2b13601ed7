#include "scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fuzz_support {
namespace {

std::string scratch;

void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

}  // namespace

std::string MakeScratchFolder(const std::string& name) {
  std::string pattern = "/tmp/handover-" + name + ".XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  scratch = pattern;
  std::atexit(RemoveScratch);
  return scratch;
}

}  // namespace fuzz_support
