#pragma once

#include "base/SectorReader.h"
#include "base/UniqueFd.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace ombrin {

// The source being copied from and its read-ahead window: one large buffer
// that holds a stretch of the source, read at a multiple of the buffer size.
// Where a read fails inside the bytes asked for, only the sectors that really
// cannot be read are missing (see tovrin::SectorReader): they are held as
// zeros and said to be unreadable, and the window goes on after them.
class SourceWindow {
 public:
  static constexpr std::int64_t kMaxBufferSize = 33554432;  // 32 MiB

  struct Bytes {
    const char* data = nullptr;
    std::int64_t length = 0;  // 0: no byte can be read at the offset
    bool unreadable = false;  // the bytes are zeros for sectors that cannot be read
  };

  // Opens the source read-only: an image file or a block device, nothing
  // else. Returns -1 on failure.
  int open(const std::string& path);
  // Sizes the buffer for the block size (the largest multiple of it that is
  // not above 32 MiB) and allocates it. An invalid block size (0, negative,
  // above 32 MiB) or a failed allocation closes the source and returns false.
  bool prepare(std::int64_t blockSize);
  void close();
  bool isReady() const { return buffer_ != nullptr; }

  // The source's bytes from offset on, as many as the window holds in one
  // run that is all readable or all unreadable (at least one byte unless the
  // source cannot give the byte at offset). wanted bounds how much is read
  // again sector by sector where a read fails.
  Bytes bytesAt(std::int64_t offset, std::int64_t wanted);
  // True once a read failed because the source is no longer there (see
  // tovrin::SourceIsGone): nothing more is read from it.
  bool isGone() const { return gone_; }

 private:
  struct FreeBuffer {
    void operator()(char* p) const { std::free(p); }
  };

  bool windowHolds(std::int64_t offset) const {
    return offset >= windowStart_ && offset < windowStart_ + windowLength_;
  }
  void loadWindow(std::int64_t offset, std::int64_t wanted);

  tovrin::UniqueFd fd_;
  std::unique_ptr<tovrin::SectorReader> reader_;
  bool gone_ = false;
  std::int64_t blockSize_ = 0;
  std::int64_t bufferSize_ = 0;
  std::unique_ptr<char, FreeBuffer> buffer_;
  std::int64_t windowStart_ = 0;
  std::int64_t windowLength_ = 0;
  // The window's stretches that are zeros because they could not be read.
  std::vector<tovrin::ByteStretch> unreadable_;
};

}  // namespace ombrin
