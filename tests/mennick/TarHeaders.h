// TAR members' headers built in the tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace mennick_test {

// A POSIX TAR member's header (its checksum right), named "a", announcing
// `size` bytes of data.
inline std::string TarHeader(uint64_t size) {
  std::string h(512, '\0');
  h.replace(0, 1, "a");
  h.replace(100, 7, "0000644");
  char octal[16];
  std::snprintf(octal, sizeof octal, "%011llo", static_cast<unsigned long long>(size));
  h.replace(124, 11, octal);
  h[156] = '0';
  h.replace(257, 8,
            std::string("ustar\0"
                        "00",
                        8));
  h.replace(148, 8, std::string(8, ' '));
  unsigned sum = 0;
  for (char ch : h) sum += static_cast<uint8_t>(ch);
  std::snprintf(octal, sizeof octal, "%06o", sum);
  h.replace(148, 7, std::string(octal, 6) + std::string(1, '\0'));
  return h;
}

}  // namespace mennick_test
