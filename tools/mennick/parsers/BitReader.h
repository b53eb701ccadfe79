// Reading a bit stream most significant bit first, over bytes in memory
// (FLAC frames). Reads past the end yield zeros and mark the reader as
// overrun instead of touching memory outside the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mennick {

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t length) : data_(data), bits_(uint64_t(length) * 8) {}

  bool overrun() const { return pos_ > bits_; }
  uint64_t bytePos() const { return (pos_ + 7) / 8; }
  void alignToByte() { pos_ = (pos_ + 7) / 8 * 8; }
  void skip(uint64_t n) { pos_ += n; }

  // Up to 32 bits.
  uint32_t bits(unsigned n) {
    uint64_t window = peek64();
    pos_ += n;
    return n ? static_cast<uint32_t>(window >> (64 - n)) : 0;
  }

  // The count of zero bits before the next one bit, which is consumed.
  uint32_t unary() {
    uint32_t zeros = 0;
    for (;;) {
      uint64_t window = peek64();
      if (window) {
        int lead = __builtin_clzll(window);
        pos_ += lead + 1;
        return zeros + lead;
      }
      if (pos_ >= bits_) {
        pos_ = bits_ + 1;
        return zeros;
      }
      zeros += 57;
      pos_ += 57;
    }
  }

 private:
  // 57 or more valid bits from the position, left aligned.
  uint64_t peek64() const {
    if (pos_ >= bits_) return 0;
    const uint64_t byte = pos_ / 8, length = bits_ / 8;
    uint64_t value = 0;
    if (byte + 8 <= length) {
      std::memcpy(&value, data_ + byte, 8);
      value = __builtin_bswap64(value);
    } else {
      for (uint64_t i = 0; i < 8; ++i)
        value = value << 8 | (byte + i < length ? data_[byte + i] : 0);
    }
    return value << (pos_ % 8);
  }

  const uint8_t* data_;
  uint64_t bits_;
  uint64_t pos_ = 0;
};

}  // namespace mennick
