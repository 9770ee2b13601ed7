#include "std_stream.h"

#include <string>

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
  std::string line(text);
  line += "\r\n";
  DWORD written = 0;
  HANDLE handle = stream == StdStream::Output ? outputHandle : errorHandle;
  BOOL ok = WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  return ok != FALSE && written == line.size();
}
