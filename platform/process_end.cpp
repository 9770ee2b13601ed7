#include "process_end.h"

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

using ReportLine = BoundedText<255>;

// "0x" and `offset` in 8 upper-case hexadecimal digits.
void AppendHexAddress(ReportLine& line, std::uint32_t offset) {
  line.Append("0x");
  for (int shift = 28; shift >= 0; shift -= 4) line.Append("0123456789ABCDEF"[(offset >> shift) & 0xFu]);
}

}  // namespace

__attribute__((noinline)) void ReportFatalIo(std::uint16_t number) {
  std::uint32_t offsets[kMaxCodeAddresses] = {};
  // The failing step is the call into this report; its callers follow.
  std::size_t count = CaptureCallerOffsets(offsets, 0);
  if (count == 0) count = 1;  // no frame to walk: one line of address 0
  ReportLine line("Runtime error ");
  AppendDecimal(line, number);
  line.Append(" at ");
  AppendHexAddress(line, offsets[0]);
  WriteStdLine(StdStream::Output, line.View());
  for (std::size_t i = 0; i < count; ++i) {
    line.Assign("  ");
    AppendHexAddress(line, offsets[i]);
    WriteStdLine(StdStream::Output, line.View());
  }
  WriteStdLine(StdStream::Output, "");
  ExitWithCode(number);
}
