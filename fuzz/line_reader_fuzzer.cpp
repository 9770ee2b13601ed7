// The text-file line reader over arbitrary bytes, handed over in reads of
// arbitrary sizes, against a plain reading of the line rules.
//
// Input: byte 0 gives how many read sizes follow (0 to 15), each byte of them
// a size of 1 to 256; the rest is the file. The file goes through a socket
// pair whose every message is one read, so the reader refills exactly at the
// chosen boundaries, cycling through the sizes (256 each when none is given).
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "posix_object.h"
#include "text_file.h"

namespace {

constexpr std::size_t kLineCapacity = 200;

// The lines of `file` by the rules, read from the whole text at once: the file
// ends at the first Ctrl-Z that directly follows a line end; CR, LF and CR LF
// end a line, LF CR is two ends; a last line end adds no empty line; an empty
// file is one empty line; each line keeps its first 200 characters.
std::vector<std::string> ReferenceLines(const std::string& file) {
  std::size_t end = file.size();
  for (std::size_t at = 1; at < file.size(); ++at) {
    char before = file[at - 1];
    if (file[at] == static_cast<char>(kTextEndMark) && (before == '\r' || before == '\n')) {
      end = at;
      break;
    }
  }
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // characters since the last line end
  for (std::size_t at = 0; at < end; ++at) {
    char c = file[at];
    if (c == '\r' || c == '\n') {
      lines.push_back(line.substr(0, kLineCapacity));
      line.clear();
      open = false;
      if (c == '\r' && at + 1 < end && file[at + 1] == '\n') ++at;
    } else {
      line += c;
      open = true;
    }
  }
  if (open || lines.empty()) lines.push_back(line.substr(0, kLineCapacity));
  return lines;
}

// Sends `file` as messages of the given sizes, then ends the stream. Stops
// early when the reader has closed its end, having found the file's end.
void SendInReads(int socket, const std::string& file, const std::vector<std::size_t>& sizes) {
  std::size_t at = 0;
  for (std::size_t n = 0; at < file.size(); ++n) {
    std::size_t size = sizes.empty() ? kTextBufferSize : sizes[n % sizes.size()];
    if (size > file.size() - at) size = file.size() - at;
    if (send(socket, file.data() + at, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) break;
    at += size;
  }
  close(socket);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t sizeCount = data[0] % 16u;
  if (size < 1 + sizeCount) return 0;
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < sizeCount; ++i) sizes.push_back(std::size_t{data[1 + i]} + 1);
  std::string file(reinterpret_cast<const char*>(data) + 1 + sizeCount, size - 1 - sizeCount);

  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
  std::thread sender(SendInReads, ends[1], std::cref(file), std::cref(sizes));

  TextFile reader;
  reader.handle = posix_layer::NewFileHandle(ends[0]);
  std::vector<std::string> lines;
  char chars[kLineCapacity];
  do {
    std::size_t length = ReadTextLineChars(reader, chars, kLineCapacity);
    lines.emplace_back(chars, length);
  } while (!AtTextEnd(reader));
  CloseTextFile(reader);
  sender.join();

  if (lines != ReferenceLines(file)) std::abort();
  return 0;
}
