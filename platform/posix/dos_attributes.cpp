#include "dos_attributes.h"

#include <sys/xattr.h>

#include <cstdlib>

namespace dos_attributes {

std::uint32_t HiddenAndSystem(const char* path) {
  char text[32] = {};
  ssize_t length = getxattr(path, "user.DOSATTRIB", text, sizeof text - 1);
  if (length < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return 0;
  unsigned long bits = std::strtoul(text + 2, nullptr, 16);
  return static_cast<std::uint32_t>(bits) & (kHidden | kSystem);
}

}  // namespace dos_attributes
