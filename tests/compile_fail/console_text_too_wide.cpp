// Must not compile: an 80-character line in one of the tool's console texts.
#include "console_texts.h"

constexpr std::string_view kTooWide = ConsoleText(
    "This line of the tool's own is eighty characters wide: one more than it may be..");
