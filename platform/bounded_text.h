// A text of single-byte characters with a fixed capacity; longer values keep their start.
#pragma once

#include <cstddef>
#include <cstdint>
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

// Appends `number` in decimal, with no leading zeros or blanks.
template <std::size_t Capacity>
void AppendDecimal(BoundedText<Capacity>& text, std::uint32_t number) {
  char digits[10];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) text.Append(digits[--count]);
}
