// Test hooks of the POSIX layer: making a ReadFile fail on purpose, or hand
// back fewer bytes than asked for.
#pragma once

#include <vector>

#include "win32_subset.h"

namespace posix_layer {

// Test hook: the `nth` ReadFile from now on (1 = the next) fails with the
// Windows error `error`; 0 turns the fault off. The environment variable
// HANDOVER_TEST_FAIL_READFILE="N:CODE" sets the same for the Nth ReadFile of
// a process, so tests can make the real binary fail a read.
void FailReadFileAt(unsigned long nth, DWORD error);

// Test hook: each ReadFile from now on reads at most the next of `sizes` bytes
// (cycling through them), as a pipe hands over what was written in pieces; an
// empty list turns the limit off.
void LimitReadFileSizes(std::vector<DWORD> sizes);

}  // namespace posix_layer
