// One example file: its size, its head and its tail, kept open so that the
// end identifiers can be checked against the whole file later. Only a
// regular file is accepted (a FIFO or a device given as an example would
// block or read for ever), of at most 256 MiB: the end identifiers are
// looked for through the whole file, and ten huge examples would take the
// learner minutes to hours.
#pragma once

#include "base/UniqueFd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvick {

// Start identifiers lie in the first 4096 bytes (plus the identifier), end
// identifiers in the last 4096.
inline constexpr size_t kHeadSize = 4096 + 64;
inline constexpr size_t kTailSize = 4096;
inline constexpr uint64_t kMaxExampleSize = 256ull << 20;

// Why an example was left out: larger than kMaxExampleSize (the program
// words the size), else the message in `why`.
struct LeftOut {
  bool tooLarge = false;
  std::string why;
};

class ExampleFile {
 public:
  // Opens and reads `path`; on failure `leftOut` says why and the result is empty.
  static std::optional<ExampleFile> Open(const std::string& path, LeftOut& leftOut);

  ExampleFile(ExampleFile&& other) noexcept = default;
  ExampleFile& operator=(ExampleFile&&) = delete;

  uint64_t size() const { return size_; }
  const std::vector<uint8_t>& head() const { return head_; }
  const std::vector<uint8_t>& tail() const { return tail_; }  // the last min(size, 4096) bytes

  // Where `needle` first occurs at or after `from`, reading the file in
  // bounded windows; empty when it does not occur or the file cannot be read.
  std::optional<uint64_t> findFirst(const std::vector<uint8_t>& needle, uint64_t from) const;

 private:
  ExampleFile(tovrin::UniqueFd fd, uint64_t size) : fd_(std::move(fd)), size_(size) {}
  bool readAt(uint64_t offset, size_t length, std::vector<uint8_t>& out) const;

  tovrin::UniqueFd fd_;
  uint64_t size_;
  std::vector<uint8_t> head_;
  std::vector<uint8_t> tail_;
};

}  // namespace halvick
