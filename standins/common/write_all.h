// Whole writes to a descriptor, for the stand-in programs.
#pragma once

#include <string_view>

// Writes all of `bytes` to `fd`, going on after short and interrupted writes;
// false when a write fails.
bool WriteAll(int fd, std::string_view bytes);
