// Reading a whole file for the tests: every byte of one larger than a read
// block, a /proc file whose size reads as 0, nothing from what cannot be read.
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ScratchFolder.h"

TEST(ReadWholeFile, ReturnsEveryByteOfTheFile) {
  const ScratchFolder scratch;
  for (const size_t size : {size_t{0}, size_t{1}, size_t{(2 << 20) + 3}}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (size_t at = 0; at < size; ++at) bytes[at] = static_cast<char>(at * 7 + at / 251);
    const std::filesystem::path file = scratch.path() / ("file" + std::to_string(size));
    std::ofstream(file, std::ios::binary) << bytes;
    EXPECT_TRUE(ReadWholeFile(file) == bytes);
  }
}

TEST(ReadWholeFile, ReadsAProcFileWhoseSizeIsZero) {
  ASSERT_EQ(std::filesystem::file_size("/proc/self/status"), 0u);
  const std::string status = ReadWholeFile("/proc/self/status");
  EXPECT_EQ(status.rfind("Name:", 0), 0u) << status;
  EXPECT_NE(status.find("\nPid:"), std::string::npos) << status;
}

TEST(ReadWholeFile, IsEmptyForWhatCannotBeRead) {
  const ScratchFolder scratch;
  EXPECT_EQ(ReadWholeFile(scratch.path() / "missing"), "");
  EXPECT_EQ(ReadWholeFile(scratch.path()), "") << "a folder";
}
