// A source held in memory, with unreadable sectors, a cut (reads end there
// while the size stays as it was), a count of the bytes read and of the
// reads that failed; read on
// several threads at once where `onThreads` says so.
#pragma once

#include "Device.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

namespace mennick_test {

class MemoryDevice : public mennick::Device {
 public:
  explicit MemoryDevice(std::string data)
      : owned_(std::move(data)), bytes(owned_), cut(bytes.size()) {}
  // Reads `data` where it lies, which must outlive the device: a test that
  // reads hundreds of altered copies of one file alters one copy in place.
  struct InPlace {};
  MemoryDevice(InPlace, std::string_view data) : bytes(data), cut(bytes.size()) {}
  MemoryDevice(const MemoryDevice&) = delete;
  MemoryDevice& operator=(const MemoryDevice&) = delete;

  ssize_t readAt(uint64_t offset, void* out, size_t n) override {
    for (uint64_t b = offset / 512; b * 512 < offset + n; ++b)
      if (bad.count(b)) return ++failedReads, errno = failWith, -1;
    if (offset >= cut) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, cut - offset));
    std::memcpy(out, bytes.data() + offset, n);
    bytesRead += n;
    return static_cast<ssize_t>(n);
  }
  uint64_t size() const override { return bytes.size(); }
  bool readsOnThreads() const override { return onThreads; }

 private:
  const std::string owned_;

 public:
  const std::string_view bytes;
  uint64_t cut;            // where reads find the end
  std::set<uint64_t> bad;  // unreadable sectors
  int failWith = EIO;
  bool onThreads = false;
  std::atomic<uint64_t> bytesRead = 0;
  std::atomic<uint64_t> failedReads = 0;  // reads that met an unreadable sector
};

}  // namespace mennick_test
