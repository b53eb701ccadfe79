/*
 * Holds the helpers every tool test shares: where the two tool builds and the I/O shim live, a
 * temporary folder that deletes itself, the offset-derived byte pattern used both to write sources
 * and to build expected outputs, and the builders of expected transcript lines.
 */
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

// The bundle's build, its sanitized twin and the shim, where the build writes them.
const std::string kOmbrin = std::string(TOVRIN_BUNDLE_DIR) + "/Resources/Ombrin";
const std::string kOmbrinAsan = std::string(TOVRIN_SANITIZED_DIR) + "/Ombrin_asan";
const std::string kFaultyIoShim =
    std::string(TOVRIN_BINARY_DIR) + "/tests/copytool/libombrin_faulty_io.so";
const std::vector<std::string> kBuilds = {kOmbrin, kOmbrinAsan};

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "ombrin-test-XXXXXX").string();
  // mkdtemp fills in the X's in place, so the template needs a writable buffer; on failure the
  // test is only marked failed and construction goes on.
  if (::mkdtemp(templ.data()) == nullptr) ADD_FAILURE() << "cannot create a temporary folder";
  path_ = templ;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

char patternByte(std::int64_t offset) {
  // The product wraps modulo 2^64 and only its top byte is kept, so each byte depends on the high
  // bits of the product, not just the low bits of the offset.
  const std::uint64_t mixed = static_cast<std::uint64_t>(offset) * 0x9E3779B97F4A7C15ULL;
  return static_cast<char>(mixed >> 56);
}

std::string patternBytes(std::int64_t offset, std::int64_t count) {
  std::string bytes(static_cast<std::size_t>(count), '\0');
  for (std::int64_t i = 0; i < count; ++i)
    bytes[static_cast<std::size_t>(i)] = patternByte(offset + i);
  return bytes;
}

void writePatternFile(const std::string& path, std::int64_t size) {
  std::ofstream file(path, std::ios::binary);
  constexpr std::int64_t kChunk = 1 << 20;
  // Writing 1 MiB at a time keeps memory small; std::min shortens the last chunk, so a 2.5 MiB
  // size is written as 1, 1 and 0.5 MiB.
  for (std::int64_t at = 0; at < size; at += kChunk) {
    const std::string chunk = patternBytes(at, std::min(kChunk, size - at));
    file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  }
  // The stream is checked once after all writes, and a failing ASSERT returns only from this
  // function.
  ASSERT_TRUE(file.good()) << "cannot write " << path;
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary);
  file << content;
}

std::string lines(std::initializer_list<std::string> each) {
  std::string text;
  for (const auto& line : each) text += line + "\n";
  return text;
}

std::string buildName(const testing::TestParamInfo<std::string>& info) {
  // Any path other than kOmbrin is named Asan.
  return info.param == kOmbrin ? "Plain" : "Asan";
}

std::string report(std::int64_t written, std::int64_t offset) {
  return "#,5," + std::to_string(written) + "," + std::to_string(offset) + "\n";
}

std::string unreadable(std::int64_t length, std::int64_t offset) {
  return "#,7," + std::to_string(length) + "," + std::to_string(offset) + "\n";
}
