// Test hook of the POSIX layer: a clock that moves only when Sleep is called.
#pragma once

#include <vector>

#include "win32_subset.h"

namespace posix_layer {

// Test hook: from now on GetTickCount gives a clock of its own that Sleep
// moves on at once instead of waiting, and each Sleep's argument is added to
// `sleeps`; nullptr goes back to the real clock.
void UseTestClock(std::vector<DWORD>* sleeps);

}  // namespace posix_layer
