// A block device with unreadable sectors, for the tests of what a recovery
// keeps from a failing disk (root only): an image served through a small FUSE
// file system of our own (FailingSectorsFs.cpp) that fails every read touching
// the chosen byte stretches with EIO, and a read-only loop device over it.
// One more stretch may hold its readers until Release(), so that a test can
// act while a tool is in the middle of a file. Everything is undone when the
// object goes: the loop device, the mount and the file-system program.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class FailingDisk {
 public:
  using Stretch = std::pair<uint64_t, uint64_t>;  // start and length in bytes

  // Serves `image` with the `unreadable` stretches from a mount point made
  // in `workFolder`, and attaches the loop device.
  FailingDisk(const std::filesystem::path& image, const std::vector<Stretch>& unreadable,
              const std::filesystem::path& workFolder, std::optional<Stretch> held = {});
  ~FailingDisk();
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  // Empty when the device is attached; else what went wrong (a test skips
  // or fails with it).
  const std::string& failure() const { return failure_; }
  // The loop device node ("/dev/loop7").
  const std::string& loop() const { return loop_; }
  // The file the file system serves, which the loop device reads.
  std::filesystem::path file() const { return mountPoint_ / "disk"; }
  // Lets the reads of the held stretch go on (also done when the object goes).
  void Release();
  // Whether a read waits at the held stretch now.
  bool HoldsARead() const;
  // Ends the file system's program at once, as a disk pulled out ends its
  // reads: the loop device stays, every read of it fails from then on, and
  // the file it reads can no longer be reached.
  void Vanish();
  // Holds the reads of the held stretch again, the device's cache emptied:
  // the next reader waits there as the first did.
  void Hold();

 private:
  std::filesystem::path mountPoint_;
  std::filesystem::path release_;
  pid_t server_ = -1;
  std::string loop_;
  std::string failure_;
};
