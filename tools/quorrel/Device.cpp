/*
 * Opens a path read-only, accepting only a regular file or a block device, and takes its size from
 * a seek to the end. Reads go through a tovrin::SectorReader. read first checks the range with
 * holds. A sector-aligned request goes straight to readExactly; any other request reads the
 * enclosing whole sectors into alignedBuffer_ and copies out the requested slice. readExactly
 * turns a vanished device, unreadable sectors or a short read into exceptions.
 */
#include "Device.h"

#include "VolumeError.h"

#include "base/OpenChecked.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quorrel {

namespace {
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }
}  // namespace

Device::Device(const std::string& path, std::uint32_t sectorSize) : sectorSize_(sectorSize) {
  auto opened =
      tovrin::OpenChecked(AT_FDCWD, path, O_RDONLY, tovrin::kRegularFile | tovrin::kBlockDevice);
  if (opened.wrongKind) throw VolumeError("the path names neither a device nor an image file");
  if (!opened.ok()) throw VolumeError("cannot open the device: " + opened.reason());
  fd_ = std::move(opened.fd);
  // The end offset is taken as the device's size.
  const off_t end = ::lseek(fd_.get(), 0, SEEK_END);
  if (end < 0) throw VolumeError(systemError("cannot find the size of the device"));
  size_ = static_cast<std::uint64_t>(end);
  reader_ = std::make_unique<tovrin::SectorReader>(fd_.get(), path);
}

void Device::read(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (!holds(offset, out.size()))
    throw VolumeError("volume metadata reaches past the end of the device (byte " +
                      std::to_string(offset + out.size()) + " of " + std::to_string(size_) + ")");
  if (offset % sectorSize_ == 0 && out.size() % sectorSize_ == 0) {
    readExactly(offset, out.data(), out.size());
    return;
  }
  // Raw disk nodes accept only whole sectors: read the sectors around the request.
  const std::uint64_t first = offset - offset % sectorSize_;
  std::uint64_t last = offset + out.size();
  // With 512-byte sectors, offset 700 and 100 bytes: first = 512, last = 800 rounds up to 1024,
  // and the copy starts 188 bytes into the buffer.
  last += (sectorSize_ - last % sectorSize_) % sectorSize_;
  // A size that is not a whole number of sectors clamps the last partial sector.
  if (last > size_) last = size_;
  alignedBuffer_.resize(static_cast<std::size_t>(last - first));
  readExactly(first, alignedBuffer_.data(), alignedBuffer_.size());
  std::memcpy(out.data(), alignedBuffer_.data() + (offset - first), out.size());
}

void Device::readExactly(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
  const tovrin::SectorRead read = reader_->read(offset, out, length);
  if (read.gone) throw DeviceGone();
  // Only the first unreadable range is named in the message.
  if (!read.unreadable.empty())
    throw VolumeError("read error at byte " + std::to_string(read.unreadable.front().start) + ": " +
                      std::strerror(EIO));
  if (read.bytes < length)
    throw VolumeError("the device ended early at byte " + std::to_string(offset + read.bytes));
}

}  // namespace quorrel
