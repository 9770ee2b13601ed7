// Waiting out what another program holds for a moment: a virus scanner or an
// indexer that opens a file just written, or keeps a deleted one pending.
#pragma once

#include "win32.h"

// How long such a hold is waited for at most, and the pause between tries.
constexpr DWORD kBriefHoldBound = 2000;
constexpr DWORD kBriefHoldPause = 50;

// Calls `done` until it gives true, pausing between calls, for at most
// kBriefHoldBound milliseconds; false when it never did.
template <typename Done>
bool WaitOutBriefHold(Done done) {
  DWORD started = GetTickCount();
  while (!done()) {
    if (GetTickCount() - started >= kBriefHoldBound) return false;
    Sleep(kBriefHoldPause);
  }
  return true;
}
