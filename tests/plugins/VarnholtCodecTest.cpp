/*
 * Checks VarnholtEncode and VarnholtDecode: decoding with the same key restores each input at its
 * length, the output changes with the key and with an earlier byte, and one fixed pair gives a
 * fixed hex answer.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "plugins/VarnholtCodec.h"

namespace {

// Same seed, same bytes, so a failure repeats; each byte keeps the low eight bits of a generator
// word.
std::string randomBytes(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(count, '\0');
  for (char& byte : out) byte = static_cast<char>(random());
  return out;
}

TEST(VarnholtCodec, DecodeInvertsEncodeAndKeepsTheLength) {
  std::string everyByte;
  for (int code = 0; code < 256; ++code) everyByte += static_cast<char>(code);
  const std::string inputs[] = {"", "x", "ABCDEFGHIJKLMNOP", everyByte, randomBytes(5000, 1)};
  // The last key holds a NUL byte, so it is built with an explicit length of 2; a plain literal
  // would end at the NUL.
  const std::string keys[] = {"", "MFHGWYTZDKQRVLNB", "@ABCDEFGHIJKLMNO", std::string("\0\xFF", 2)};
  for (const std::string& key : keys) {
    for (const std::string& input : inputs) {
      const std::string encoded = VarnholtEncode(input, key);
      EXPECT_EQ(encoded.size(), input.size());
      EXPECT_EQ(VarnholtDecode(encoded, key), input);
    }
  }
}

TEST(VarnholtCodec, OutputDependsOnKeyAndEveryEarlierByte) {
  const std::string key = "ABCDEFGHIJKLMNOP";
  EXPECT_NE(VarnholtEncode(key, "MFHGWYTZDKQRVLNB"), key);
  EXPECT_NE(VarnholtEncode(key, "MFHGWYTZDKQRVLNB"), VarnholtEncode(key, "MFHGWYTZDKQRVLNC"));
  const std::string a = VarnholtEncode("aaaaaaaa", key);
  const std::string b = VarnholtEncode("baaaaaaa", key);
  // Only the first byte differs, yet every output byte must differ.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NE(a[i], b[i]) << i;
  EXPECT_NE(VarnholtDecode(VarnholtEncode("secret settings", key), "ABCDEFGHIJKLMNOQ"),
            "secret settings");
}

// The transform is part of the stored preferences format: it must never change.
TEST(VarnholtCodec, KnownAnswer) {
  const std::string encoded = VarnholtEncode("ABCDEFGHIJKLMNOP", "MFHGWYTZDKQRVLNB");
  std::string hex;
  // Each byte becomes two lowercase hex digits, high half first: 0x0b gives "0b".
  for (unsigned char byte : encoded)
    hex += "0123456789abcdef"[byte >> 4], hex += "0123456789abcdef"[byte & 15];
  EXPECT_EQ(hex, "0bf421a2c7e928455504f9feb72a9632");
}

}  // namespace
