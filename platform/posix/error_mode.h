// Test hooks of the POSIX layer: the error mode (SetErrorMode) in force when
// a file's attributes were last looked up and when a process was last started.
#pragma once

#include "win32_subset.h"

namespace posix_layer {

// The mode set by SetErrorMode now.
UINT ErrorMode();

// The mode in force at the last GetFileAttributesA, and at the last
// CreateProcessA (the mode the child inherited); 0 before the first.
UINT ErrorModeAtLastLookup();
UINT ErrorModeAtLastStart();

// Called by the lookup and the start to note the mode.
void NoteLookup();
void NoteStart();

}  // namespace posix_layer
