#include "text_file.h"

#include "brief_hold.h"
#include "process_end.h"

std::uint16_t IoErrorNumber(DWORD code) {
  if (code >= 19 && code <= 31) return static_cast<std::uint16_t>(code + 131);
  if (code == ERROR_SHARING_VIOLATION) return ERROR_ACCESS_DENIED;
  return static_cast<std::uint16_t>(code);
}

namespace {

// Reads and clears the pending error of a failed open into the record.
bool OpenFailed(TextFile& file) {
  file.openError = IoErrorNumber(GetLastError());
  SetLastError(ERROR_SUCCESS);
  file.handle = nullptr;
  return false;
}

// Refills the used-up buffer with one ReadFile; false when the read failed.
bool Refill(TextFile& file) {
  DWORD got = 0;
  if (ReadFile(file.handle, file.buffer, kTextBufferSize, &got, nullptr) == FALSE) return false;
  file.fill = got;
  file.position = 0;
  return true;
}

// True when a byte is waiting at file.position, refilling the buffer when it
// is used up; false at the end of the file.
bool HaveByte(TextFile& file) {
  if (file.position < file.fill) return true;
  if (!Refill(file)) ReportFatalIo(IoErrorNumber(GetLastError()));
  return file.fill > 0;
}

}  // namespace

bool OpenTextFile(TextFile& file, const BoundedText<255>& name, char mode) {
  char path[256];
  std::size_t length = 0;
  for (char c : name.View()) path[length++] = c == '/' ? '\\' : c;
  path[length] = '\0';

  file.mode = mode == 'R' || mode == 'U' ? TextFileMode::Reading
              : mode == 'W' ? TextFileMode::Writing
                            : TextFileMode::Appending;
  file.fill = 0;
  file.position = 0;
  SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  DWORD access = mode == 'U'                             ? GENERIC_READ | GENERIC_WRITE
                 : file.mode == TextFileMode::Reading ? GENERIC_READ
                                                      : GENERIC_WRITE;
  DWORD disposition = file.mode == TextFileMode::Writing ? CREATE_ALWAYS : OPEN_EXISTING;
  // A scanner looking at a file just written holds it, unshared, for a moment.
  DWORD error = ERROR_SUCCESS;
  WaitOutBriefHold([&] {
    file.handle = CreateFileA(path, access, 0, &inherit, disposition, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    error = GetLastError();
    return file.handle != INVALID_HANDLE_VALUE || error != ERROR_SHARING_VIOLATION;
  });
  if (file.handle == INVALID_HANDLE_VALUE || file.handle == nullptr) {
    SetLastError(error);
    return OpenFailed(file);
  }

  if (file.mode == TextFileMode::Appending) {
    SetLastError(ERROR_SUCCESS);
    if (SetFilePointer(file.handle, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
        GetLastError() != ERROR_SUCCESS) {
      error = GetLastError();
      CloseHandle(file.handle);
      SetLastError(error);
      return OpenFailed(file);
    }
  }
  file.openError = 0;
  return true;
}

std::size_t ReadTextLineChars(TextFile& file, char* chars, std::size_t capacity) {
  std::size_t length = 0;
  file.lineCut = false;
  while (HaveByte(file)) {
    unsigned char c = file.buffer[file.position++];
    if (c == '\n') break;
    if (c == '\r') {
      // CR LF is one line end, even when the LF comes with the next refill.
      if (HaveByte(file) && file.buffer[file.position] == '\n') ++file.position;
      break;
    }
    if (length < capacity) {
      chars[length++] = static_cast<char>(c);
    } else {
      file.lineCut = true;
    }
  }
  return length;
}

bool ReadTextBytes(TextFile& file, char* bytes, std::size_t capacity, std::size_t& length) {
  length = 0;
  while (length < capacity) {
    if (file.position == file.fill && !Refill(file)) return false;
    if (file.fill == 0) break;
    bytes[length++] = static_cast<char>(file.buffer[file.position++]);
  }
  return true;
}

bool AtTextEnd(TextFile& file) {
  return !HaveByte(file) || file.buffer[file.position] == kTextEndMark;
}

bool FlushTextFile(TextFile& file) { return FlushFileBuffers(file.handle) != FALSE; }

void CloseTextFile(TextFile& file) {
  if (GetFileType(file.handle) != FILE_TYPE_CHAR) CloseHandle(file.handle);
  file.handle = nullptr;
}
