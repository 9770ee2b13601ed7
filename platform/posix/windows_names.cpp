#include "windows_names.h"

#include "code_page.h"

namespace posix_layer {

namespace {

// Calls `letter(at, size)` for each letter of `name` in `ansiPage`: a lead
// byte and the byte after it are one letter.
template <typename Letter>
void ForEachLetter(std::string_view name, UINT ansiPage, Letter letter) {
  for (std::size_t at = 0; at < name.size();) {
    std::size_t size = at + 1 < name.size() ? LetterSize(name[at], ansiPage) : 1;
    letter(at, size);
    at += size;
  }
}

bool OnlyDots(std::string_view segment) {
  return !segment.empty() && segment.find_first_not_of('.') == std::string_view::npos;
}

// Appends `segment`, trimmed as the last segment (`last`) or an inner one is.
void AppendSegment(std::string& path, std::string_view segment, bool last) {
  if (!OnlyDots(segment)) {
    std::size_t keep = segment.size();
    if (last) {
      while (keep > 0 && (segment[keep - 1] == '.' || segment[keep - 1] == ' ')) --keep;
    } else if (keep >= 2 && segment[keep - 1] == '.' && segment[keep - 2] != '.') {
      --keep;
    }
    segment = segment.substr(0, keep);
  }
  path.append(segment);
}

}  // namespace

std::string ResolvedSegments(std::string_view name, UINT ansiPage) {
  std::string path;
  std::size_t start = 0;
  ForEachLetter(name, ansiPage, [&](std::size_t at, std::size_t size) {
    if (size != 1 || (name[at] != '\\' && name[at] != '/')) return;
    AppendSegment(path, name.substr(start, at - start), false);
    path += '/';
    start = at + 1;
  });
  AppendSegment(path, name.substr(start), true);
  return path;
}

bool RefusedByWindows(std::string_view name, UINT ansiPage) {
  bool refused = false;
  ForEachLetter(name, ansiPage, [&](std::size_t at, std::size_t size) {
    char c = name[at];
    if (size == 1 && (c == '\t' || c == '<' || c == '>' || c == '|')) refused = true;
  });
  return refused;
}

}  // namespace posix_layer
