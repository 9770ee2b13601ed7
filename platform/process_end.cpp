#include "process_end.h"

#include <cstdio>

#include "bounded_text.h"
#include "code_address.h"
#include "folder_lock.h"
#include "std_stream.h"
#include "win32.h"

void ExitWithCode(std::uint16_t code) {
  ReleaseFolderLock();
  ExitProcess(code);
}

namespace {

// "0x" and the offset in 8 upper-case hexadecimal digits.
BoundedText<10> HexAddress(std::uint32_t offset) {
  char digits[11];
  static_cast<void>(std::snprintf(digits, sizeof digits, "0x%08X", static_cast<unsigned>(offset)));
  return BoundedText<10>(digits);
}

}  // namespace

__attribute__((noinline)) void ReportFatalIo(std::uint16_t number) {
  std::uint32_t offsets[kMaxCodeAddresses] = {};
  // The failing step is the call into this report; its callers follow.
  std::size_t count = CaptureCallerOffsets(offsets, 0);
  if (count == 0) count = 1;  // no unwind information: one line of address 0
  BoundedText<255> line;
  line.Assign("Runtime error ");
  char digits[6];
  static_cast<void>(std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(number)));
  line.Append(digits);
  line.Append(" at ");
  line.Append(HexAddress(offsets[0]).View());
  WriteStdLine(StdStream::Output, line.View());
  for (std::size_t i = 0; i < count; ++i) {
    line.Assign("  ");
    line.Append(HexAddress(offsets[i]).View());
    WriteStdLine(StdStream::Output, line.View());
  }
  WriteStdLine(StdStream::Output, "");
  ExitWithCode(number);
}
