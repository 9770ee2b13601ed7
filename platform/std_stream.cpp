#include "std_stream.h"

#include "bounded_text.h"
#include "win32.h"

namespace {

HANDLE outputHandle = INVALID_HANDLE_VALUE;
HANDLE errorHandle = INVALID_HANDLE_VALUE;

}  // namespace

void TakeStdHandles() {
  outputHandle = GetStdHandle(STD_OUTPUT_HANDLE);
  errorHandle = GetStdHandle(STD_ERROR_HANDLE);
}

bool WriteStdLine(StdStream stream, std::string_view text) {
  // A line holds a message text (at most 255 characters) and CR LF.
  BoundedText<255 + 2> line(BoundedText<255>(text).View());
  line.Append("\r\n");
  DWORD written = 0;
  HANDLE handle = stream == StdStream::Output ? outputHandle : errorHandle;
  BOOL ok = WriteFile(handle, line.View().data(), static_cast<DWORD>(line.Length()), &written,
                      nullptr);
  return ok != FALSE && written == line.Length();
}
