#include "tests/support/WholeFile.h"

#include <fstream>
#include <vector>

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> block(1 << 20);
  std::string bytes;
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    bytes.append(block.data(), static_cast<size_t>(in.gcount()));
  return bytes;
}
