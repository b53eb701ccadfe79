#include "tests/support/SamplePictures.h"

#include <cstdint>
#include <random>

std::string RandomBmp(int width, int height, unsigned seed) {
  const uint32_t row = static_cast<uint32_t>((width * 3 + 3) & ~3);
  const uint32_t pixels = row * static_cast<uint32_t>(height);
  const uint32_t size = 54 + pixels;
  std::string data(size, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  data[0] = 'B';
  data[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  data[26] = 1;
  data[28] = 24;
  put32(34, pixels);
  std::mt19937 random(seed);
  for (size_t i = 54; i < data.size(); ++i) data[i] = static_cast<char>(random() & 0xFF);
  return data;
}
