// The Win32 calls the tool is written against: the real ones on Windows,
// our own POSIX layer everywhere else.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "posix/win32_subset.h"
#endif
