// A scratch folder for a fuzz target that works with files by name.
#pragma once

#include <string>

namespace fuzz_support {

// Makes a new folder under /tmp named from `name`, makes it the current
// folder and removes it with its contents when the process exits. Returns its path.
std::string EnterScratchFolder(const std::string& name);

}  // namespace fuzz_support
