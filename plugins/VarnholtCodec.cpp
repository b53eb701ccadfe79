#include "plugins/VarnholtCodec.h"

#include <cstdint>

namespace {

// A keystream of bytes drawn from SplitMix64, seeded by the FNV-1a hash of the key.
class KeyStream {
 public:
  explicit KeyStream(std::string_view key) {
    state_ = 0xcbf29ce484222325ULL;
    for (char byte : key) {
      state_ ^= static_cast<unsigned char>(byte);
      state_ *= 0x100000001b3ULL;
    }
  }

  unsigned char next() {
    if (left_ == 0) {
      uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
      block_ = z ^ (z >> 31);
      left_ = 8;
    }
    --left_;
    const auto byte = static_cast<unsigned char>(block_ & 0xFF);
    block_ >>= 8;
    return byte;
  }

 private:
  uint64_t state_ = 0;
  uint64_t block_ = 0;
  int left_ = 0;
};

}  // namespace

// Each output byte is (input XOR keystream) plus the previous output byte, so
// a change in one byte carries into everything after it.
std::string VarnholtEncode(std::string_view data, std::string_view key) {
  KeyStream stream(key);
  unsigned char previous = stream.next();
  std::string out(data.size(), '\0');
  for (size_t i = 0; i < data.size(); ++i) {
    previous = static_cast<unsigned char>((static_cast<unsigned char>(data[i]) ^ stream.next()) +
                                          previous);
    out[i] = static_cast<char>(previous);
  }
  return out;
}

std::string VarnholtDecode(std::string_view data, std::string_view key) {
  KeyStream stream(key);
  unsigned char previous = stream.next();
  std::string out(data.size(), '\0');
  for (size_t i = 0; i < data.size(); ++i) {
    const auto encoded = static_cast<unsigned char>(data[i]);
    out[i] = static_cast<char>(static_cast<unsigned char>(encoded - previous) ^ stream.next());
    previous = encoded;
  }
  return out;
}
