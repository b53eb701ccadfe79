#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The tool builds under test and the faulty-I/O shim, as the build made them.
extern const std::string kOmbrin;
extern const std::string kOmbrinAsan;
extern const std::string kFaultyIoShim;

extern const std::vector<std::string> kBuilds;
// Names the test instances after the build they drive.
std::string buildName(const testing::TestParamInfo<std::string>& info);

constexpr std::int64_t kWindow = 33554432;  // 32 MiB
inline const std::string kExitLine = "****---- EXITING ----***** 0";

// A private folder that is removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The source pattern: every byte depends on its offset, so a byte copied
// from the wrong place or to the wrong place shows.
char patternByte(std::int64_t offset);
std::string patternBytes(std::int64_t offset, std::int64_t count);
void writePatternFile(const std::string& path, std::int64_t size);

void writeFile(const std::string& path, const std::string& content);

// The lines a transcript holds, in order.
std::string lines(std::initializer_list<std::string> each);

// A "#,5" line: bytes written and the source offset of the chunk.
std::string report(std::int64_t written, std::int64_t offset);
// A "#,7" line: bytes that could not be read (zeros in the output) and their offset.
std::string unreadable(std::int64_t length, std::int64_t offset);

// Tests run against both builds of the tool, sharing one patterned source of
// the given size that is written once for the whole suite.
template <std::int64_t kSourceSize>
class PatternSourceTest : public testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempDir>();
    writePatternFile(source(), kSourceSize);
  }
  static void TearDownTestSuite() { folder_.reset(); }
  static std::string source() { return folder_->file("source.img"); }
  // The answers that set the source up with a block size.
  static std::string setUp(std::int64_t blockSize) {
    return "1\n" + source() + "\n" + std::to_string(blockSize) + "\n";
  }

  inline static std::unique_ptr<TempDir> folder_;
  TempDir outputs_;
};
