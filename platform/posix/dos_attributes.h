// The hidden and system attributes of a file, kept as Wine keeps them: the
// extended attribute user.DOSATTRIB holds the text "0x" and the attributes in
// hex ("0x2" for hidden). Shared by the POSIX layer and the stand-in cmd.
#pragma once

#include <cstdint>

namespace dos_attributes {

constexpr std::uint32_t kHidden = 0x2;
constexpr std::uint32_t kSystem = 0x4;

// The hidden and system bits that user.DOSATTRIB of `path` holds; 0 where it
// has none, or the file system keeps no user extended attributes.
std::uint32_t HiddenAndSystem(const char* path);

}  // namespace dos_attributes
