// Attaching a disk image as `hdid -nomount IMAGE` does: read-only, with its
// partitions, mounting nothing. As root through `losetup -r -f -P --show`
// (then `partx -a` when the kernel did not read the partition table
// itself); as an ordinary user through udisks (`udisksctl loop-setup -r`),
// which the desktop allows for the active session.
#pragma once

#include "platform/SystemPaths.h"

#include <string>
#include <vector>

namespace platform {

struct AttachResult {
  bool attached = false;
  std::string listing;  // the attached disk and its partitions, one a line
  std::string error;    // what went wrong, for the user
};

AttachResult AttachDiskImage(const SystemPaths& paths, const std::string& imagePath);

// The whole disks (program names) that the image file is attached as now.
std::vector<std::string> DisksOfImage(const SystemPaths& paths, const std::string& imagePath);

struct DetachResult {
  bool detached = false;
  std::string error;  // what went wrong, for the user
};

// Detaches an attached disk image by its whole disk's program name: as root
// through `losetup -d`, else through udisks (`udisksctl loop-delete`). Only a
// loop disk backed by an image file is detached.
DetachResult DetachDiskImage(const SystemPaths& paths, const std::string& bsdName);

// "/dev/disk14          \tFDisk_partition_scheme         \t" and a line per
// partition, for the disk of a loop device's kernel name.
std::string FormatAttachedListing(const SystemPaths& paths, const std::string& loopKernelName);

}  // namespace platform
