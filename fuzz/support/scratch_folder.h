// A scratch folder for a fuzz target that works with files by name.
#pragma once

#include <string>

namespace fuzz_support {

// Makes a new folder under /tmp named from `name`, removed with its contents
// when the process exits, and returns its path. The current folder stays, as
// libFuzzer names its corpus folders relative to it.
std::string MakeScratchFolder(const std::string& name);

}  // namespace fuzz_support
