// Giving a file the hidden or system attribute natively, as Wine keeps them:
// the text "0x2" (hidden), "0x4" (system) or "0x6" in user.DOSATTRIB.
#pragma once

#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace unit {

// Empty when `path` now holds `text` in user.DOSATTRIB; else why not.
inline std::string SetDosAttributes(const std::string& path, const std::string& text) {
  if (setxattr(path.c_str(), "user.DOSATTRIB", text.data(), text.size(), 0) == 0) return "";
  return std::string("no user extended attributes here (") + std::strerror(errno) +
         "): the hidden and system attributes can't be set";
}

// True under HANDOVER_REQUIRE_CHECKS=1 (CI): a test that can't run fails.
inline bool ChecksRequired() {
  const char* required = std::getenv("HANDOVER_REQUIRE_CHECKS");
  return required != nullptr && std::strcmp(required, "1") == 0;
}

}  // namespace unit

// Sets the attributes, or skips the test where the file system keeps no user
// extended attributes (a failure under HANDOVER_REQUIRE_CHECKS=1).
#define SET_DOS_ATTRIBUTES_OR_SKIP(path, text)                   \
  do {                                                           \
    std::string why_not = unit::SetDosAttributes((path), (text)); \
    if (!why_not.empty() && unit::ChecksRequired()) FAIL() << why_not; \
    if (!why_not.empty()) GTEST_SKIP() << why_not;               \
  } while (0)
