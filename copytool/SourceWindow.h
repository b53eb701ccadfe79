#pragma once

#include "base/UniqueFd.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace ombrin {

// The source being copied from and its read-ahead window: one large buffer
// that holds a stretch of the source, read at a multiple of the buffer size.
// A window read that fails or ends early inside the source is redone block by
// block over the bytes that were asked for, so one bad block costs only that
// block: the next window starts right after it.
class SourceWindow {
 public:
  static constexpr std::int64_t kMaxBufferSize = 33554432;  // 32 MiB

  struct Bytes {
    const char* data = nullptr;
    std::int64_t length = 0;  // 0: no byte can be read at the offset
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
  // run (at least one unless the source cannot give the byte at offset).
  // wanted bounds how much a fallback read goes for.
  Bytes bytesAt(std::int64_t offset, std::int64_t wanted);
  // True when bytesAt gave nothing at offset because its block could not be
  // read (and not because the source ends there).
  bool isUnreadable(std::int64_t offset) const {
    return unreadableAt_ >= 0 && offset >= unreadableAt_ && offset < blockEnd(unreadableAt_);
  }
  // True once a read failed because the source is no longer there (see
  // tovrin::SourceIsGone): nothing more is read from it.
  bool isGone() const { return gone_; }
  // The source offset where the block that holds offset ends.
  std::int64_t blockEnd(std::int64_t offset) const {
    return offset - offset % blockSize_ + blockSize_;
  }

 private:
  struct FreeBuffer {
    void operator()(char* p) const { std::free(p); }
  };

  bool windowHolds(std::int64_t offset) const {
    return offset >= windowStart_ && offset < windowStart_ + windowLength_;
  }
  void loadWindow(std::int64_t offset, std::int64_t wanted);
  void loadBlockByBlock(std::int64_t offset, std::int64_t wanted);
  bool isEndOfSource(std::int64_t position) const;
  std::int64_t readAt(char* into, std::int64_t count, std::int64_t position);

  tovrin::UniqueFd fd_;
  std::string path_;
  bool gone_ = false;
  std::int64_t sourceSize_ = -1;  // -1 while unknown
  std::int64_t blockSize_ = 0;
  std::int64_t bufferSize_ = 0;
  std::unique_ptr<char, FreeBuffer> buffer_;
  std::int64_t windowStart_ = 0;
  std::int64_t windowLength_ = 0;
  // Source offset of a block that could not be read, just past the window.
  std::int64_t unreadableAt_ = -1;
};

}  // namespace ombrin
