// A source held in memory, with unreadable sectors, a cut (reads end there
// while the size stays as it was) and a count of the bytes read.
#pragma once

#include "Device.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>

namespace mennick_test {

class MemoryDevice : public mennick::Device {
 public:
  explicit MemoryDevice(std::string data) : bytes(std::move(data)), cut(bytes.size()) {}
  ssize_t readAt(uint64_t offset, void* out, size_t n) override {
    for (uint64_t b = offset / 512; b * 512 < offset + n; ++b)
      if (bad.count(b)) return errno = failWith, -1;
    if (offset >= cut) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, cut - offset));
    std::memcpy(out, bytes.data() + offset, n);
    bytesRead += n;
    return static_cast<ssize_t>(n);
  }
  uint64_t size() const override { return bytes.size(); }

  const std::string bytes;
  uint64_t cut;            // where reads find the end
  std::set<uint64_t> bad;  // unreadable sectors
  int failWith = EIO;
  uint64_t bytesRead = 0;
};

}  // namespace mennick_test
