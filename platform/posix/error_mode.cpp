// The error mode of the POSIX layer: kept, and noted where Windows acts on it.
#include "error_mode.h"

namespace {

UINT errorMode = 0;
UINT modeAtLookup = 0;
UINT modeAtStart = 0;

}  // namespace

namespace posix_layer {

UINT ErrorMode() { return errorMode; }
UINT ErrorModeAtLastLookup() { return modeAtLookup; }
UINT ErrorModeAtLastStart() { return modeAtStart; }
void NoteLookup() { modeAtLookup = errorMode; }
void NoteStart() { modeAtStart = errorMode; }

}  // namespace posix_layer

// No dialog is ever shown here: the mode is only kept.
UINT SetErrorMode(UINT uMode) {
  UINT previous = errorMode;
  errorMode = uMode;
  return previous;
}
