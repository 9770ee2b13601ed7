// The tool's two ways of ending: a plain exit, and the fatal report.
#pragma once

#include <cstdint>

// Releases the folder lock (folder_lock.h) when it is held, then ends the
// tool at once with `code` as its exit code; nothing is written.
[[noreturn]] void ExitWithCode(std::uint16_t code);

// Writes the fatal report (the I/O error number and the code addresses that
// led here, innermost first) on standard output, then ends with `number`.
[[noreturn]] void ReportFatalIo(std::uint16_t number);
