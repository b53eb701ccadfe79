#include "tests/support/WholeFile.h"

#include <fstream>

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes;
  // A block on the stack: most files the tests read are small, and a fresh
  // zero-filled megabyte for each of them cost the sanitized tests seconds in
  // page faults.
  char block[64 * 1024];
  while (in.read(block, sizeof block) || in.gcount() > 0)
    bytes.append(block, static_cast<size_t>(in.gcount()));
  return bytes;
}
