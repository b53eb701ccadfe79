#pragma once
#include "base/SectorReader.h"
#include "base/UniqueFd.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quorrel {

// A partition node or an image file, opened read-only. Every read is checked against the
// device's size and is issued in whole units of the device's sector size.
class Device {
 public:
  Device(const std::string& path, std::uint32_t sectorSize);

  std::uint64_t size() const { return size_; }

  // Fills `out` with the bytes at `offset`; throws VolumeError when they are not all
  // on the device or a sector of them cannot be read (see tovrin::SectorReader),
  // DeviceGone when the device is no longer there.
  void read(std::uint64_t offset, std::span<std::uint8_t> out);

  // The `length` bytes at `offset` lie on the device.
  bool holds(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

 private:
  void readExactly(std::uint64_t offset, std::uint8_t* out, std::size_t length);

  tovrin::UniqueFd fd_;
  std::unique_ptr<tovrin::SectorReader> reader_;
  std::uint64_t size_ = 0;
  std::uint32_t sectorSize_;
  std::vector<std::uint8_t> alignedBuffer_;
};

}  // namespace quorrel
