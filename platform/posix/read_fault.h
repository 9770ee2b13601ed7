// Test hook of the POSIX layer: making a ReadFile fail on purpose.
#pragma once

#include "win32_subset.h"

namespace posix_layer {

// Test hook: the `nth` ReadFile from now on (1 = the next) fails with the
// Windows error `error`; 0 turns the fault off. The environment variable
// HANDOVER_TEST_FAIL_READFILE="N:CODE" sets the same for the Nth ReadFile of
// a process, so tests can make the real binary fail a read.
void FailReadFileAt(unsigned long nth, DWORD error);

}  // namespace posix_layer
