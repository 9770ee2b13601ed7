// Test hooks of the POSIX layer for what other programs do to a file: a
// scanner's brief open without sharing, a delete left pending by a holder,
// a flush that fails.
#pragma once

#include <string>

#include "win32_subset.h"

namespace posix_layer {

// Test hook: the next `times` CreateFileA calls naming `name` (as the caller
// spells it) fail with ERROR_SHARING_VIOLATION, as while a scanner holds the
// file. HANDOVER_TEST_REFUSE_SHARING="NAME:N" sets the same for a process.
void RefuseSharing(const std::string& name, unsigned long times);

// Test hook: GetFileAttributesA of `name`, while no file has that name, fails
// with ERROR_ACCESS_DENIED for `milliseconds` from the first such call, as
// while a delete is pending on a file another program holds with
// FILE_SHARE_DELETE. HANDOVER_TEST_DELETE_PENDING="NAME:MS" sets the same
// for a process.
void LeaveDeletePending(const std::string& name, DWORD milliseconds);

// Test hook: the `nth` FlushFileBuffers from now on (1 = the next) fails with
// the Windows error `error`; 0 turns it off. HANDOVER_TEST_FAIL_FLUSH="N:CODE"
// sets the same for the Nth flush of a process.
void FailFlushAt(unsigned long nth, DWORD error);

}  // namespace posix_layer
