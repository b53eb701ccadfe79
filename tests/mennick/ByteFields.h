// Numbers as the bytes a file format stores them in, for fixtures built in
// the tests.
#pragma once

#include <cstdint>
#include <string>

namespace mennick_test {

inline std::string le16(uint16_t v) {
  const char b[] = {char(v), char(v >> 8)};
  return std::string(b, 2);
}
inline std::string le32(uint32_t v) { return le16(uint16_t(v)) + le16(uint16_t(v >> 16)); }
inline std::string be32(uint32_t v) {
  const char b[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  return std::string(b, 4);
}
inline std::string be64(uint64_t v) { return be32(uint32_t(v >> 32)) + be32(uint32_t(v)); }

}  // namespace mennick_test
