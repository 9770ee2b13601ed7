// A text of single-byte characters with a fixed capacity; longer values keep their start.
#pragma once

#include <cstddef>
#include <string_view>

template <std::size_t Capacity>
class BoundedText {
 public:
  static constexpr std::size_t kCapacity = Capacity;

  BoundedText() = default;
  explicit BoundedText(std::string_view text) { Assign(text); }

  // Replaces the text with the first Capacity characters of `text`.
  void Assign(std::string_view text) {
    length_ = 0;
    Append(text);
  }

  // Appends as much of `text` as still fits; the rest is dropped.
  void Append(std::string_view text) {
    for (char c : text) Append(c);
  }

  void Append(char c) {
    if (length_ < Capacity) chars_[length_++] = c;
  }

  void Clear() { length_ = 0; }

  // The characters held, NUL bytes included; valid until the text changes.
  std::string_view View() const { return std::string_view(chars_, length_); }
  // The characters for a platform call that takes a writable buffer.
  char* Data() { return chars_; }
  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }

 private:
  char chars_[Capacity] = {};
  std::size_t length_ = 0;
};
