// The argument and environment arrays that posix_spawn and execve take.
#pragma once

#include <string>
#include <vector>

// Pointers to each of `strings`, then a null pointer; valid while `strings` is
// left unchanged.
std::vector<char*> ArgvPointers(std::vector<std::string>& strings);
