// Attaching a disk image as `hdid -nomount IMAGE` does: read-only, with its
// partitions, mounting nothing. As administrator through `losetup -r -f -P
// --show` (then `partx -a` when the kernel did not read the partition table
// itself): directly when this process is root, else through the
// administrator shell the user signed in to (the caller's AdminRun); as an
// ordinary user without it through udisks (`udisksctl loop-setup -r`),
// which the desktop allows for the active session. An attach that fails
// after the loop device was made detaches it again. What is attached is
// read from the devices as they are now, never from a burst's one listing
// (BlockDevices.h) taken before the attach.
#pragma once

#include "platform/ProcessRunner.h"
#include "platform/SystemPaths.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Why an attach failed; the stand-in `hdid` ends with the failure's exit code.
enum class AttachFailure {
  None = 0,
  NoImage = 2,       // the file holds no disk image (empty, too short, not a file)
  NotAllowed = 3,    // this user may not attach images here
  SystemFailed = 4,  // the system could not attach it
  Unreadable = 5,    // this account cannot read the file
  Refused = 6,       // the administrator's rules (sudo's) do not let this account run the program
};

// Runs a system program (an absolute path) with its arguments as
// administrator and gives what it printed and its exit code.
using AdminRun = std::function<ProcessResult(const std::string& program,
                                             const std::vector<std::string>& arguments)>;

struct AttachResult {
  AttachFailure failure = AttachFailure::None;
  std::string listing;  // the attached disk and its partitions, one a line
  std::string reason;   // why it failed, in words for the user ("it is empty");
                        // for Refused, the program that was refused

  bool attached() const { return failure == AttachFailure::None; }
};

// As root through losetup, else through udisks.
AttachResult AttachDiskImage(const SystemPaths& paths, const std::string& imagePath);
// Through losetup run by `admin`, once this account has opened the file
// for reading: an image the account cannot read is not attached for it.
AttachResult AttachAsAdministrator(const SystemPaths& paths, const std::string& imagePath,
                                   const AdminRun& admin);

// The whole disks (program names) that the image file is attached as now.
std::vector<std::string> DisksOfImage(const SystemPaths& paths, const std::string& imagePath);

// Whether an attached disk holds anything a volume is made of: a partition
// table or a file system. nullopt when that cannot be told (the disk cannot
// be read, or has not answered yet, and udev keeps no record of it).
std::optional<bool> HoldsVolume(const SystemPaths& paths, const std::string& bsdName);

struct DetachResult {
  bool detached = false;
  std::string error;  // what went wrong, for the user
};

// Detaches an attached disk image by its whole disk's program name: as root
// through `losetup -d`, else through udisks (`udisksctl loop-delete`), or
// through `losetup -d` run by `admin` where one is given. Only a loop disk
// backed by an image file is detached.
DetachResult DetachDiskImage(const SystemPaths& paths, const std::string& bsdName,
                             const AdminRun& admin = {});

// "/dev/disk14          \tFDisk_partition_scheme         \t" and a line per
// partition, for the disk of a loop device's kernel name.
std::string FormatAttachedListing(const SystemPaths& paths, const std::string& loopKernelName);

}  // namespace platform
