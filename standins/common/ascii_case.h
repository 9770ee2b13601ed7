// Comparing names the way the platform does: letters a to z equal A to Z, nothing else folded.
#pragma once

#include <string_view>

// True when `a` and `b` are equal with the letters a to z folded to A to Z.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
