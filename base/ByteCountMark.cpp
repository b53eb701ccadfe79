/*
 * Marks are written as "{N bytes}" and found again by scanning for "{", parsing the digits and
 * checking the closing text.
 */
#include "base/ByteCountMark.h"

#include <charconv>

namespace tovrin {

namespace {

constexpr std::string_view kOpen = "{";
constexpr std::string_view kClose = " bytes}";

}  // namespace

std::string MarkByteCount(uint64_t bytes) {
  return std::string(kOpen) + std::to_string(bytes) + std::string(kClose);
}

std::string WriteByteCounts(std::string_view text,
                            const std::function<std::string(uint64_t)>& write) {
  std::string written;
  size_t from = 0;
  for (size_t open = text.find(kOpen); open != std::string_view::npos;
       open = text.find(kOpen, open + 1)) {
    const char* digits = text.data() + open + kOpen.size();
    uint64_t count = 0;
    const auto [end, error] = std::from_chars(digits, text.data() + text.size(), count);
    // Not a mark, e.g. "{x bytes}" or a count past 64 bits: the text stays, and the search goes on
    // from the next character.
    if (error != std::errc() || end == digits ||
        !text.substr(end - text.data()).starts_with(kClose))
      continue;
    written.append(text.substr(from, open - from));
    written += write(count);
    from = static_cast<size_t>(end - text.data()) + kClose.size();
    // Resumes after the mark: in "a {5 bytes} b", from becomes 11.
    open = from - 1;
  }
  written.append(text.substr(from));
  return written;
}

}  // namespace tovrin
