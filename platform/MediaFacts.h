// What the system knows about one listed device, gathered from sysfs, the
// udev database (when udev keeps a record of the device), else the device's
// own partition table and superblock (platform/NodeContent.h: read within a
// bound, a busy device's last answer standing in), and finally the mount
// table. Texts that come from the device (model, serial, label) are cleaned
// to a safe set of characters before anything prints them.
#pragma once

#include "platform/BlockDevices.h"
#include "platform/SystemPaths.h"

#include <map>
#include <string>
#include <vector>

namespace platform {

struct MediaFacts {
  std::string content;        // "FDisk_partition_scheme", "DOS_FAT_32", a GPT type GUID ...
  std::string contentHint;    // a partition's type, as content; "" for a whole disk
  std::string partitionUuid;  // a GPT partition's identifier, upper case
  std::string fsType;         // udev's names: "vfat", "hfsplus", "ntfs" ...
  std::string fsVersion;      // "FAT32" ...
  std::string label;
  std::string model;  // of the whole disk; never empty
  std::string revision;
  std::string serial;
  bool ataTransport = false;
  bool optical = false;
  bool external = false;
  std::string icon;  // "Internal.icns", "External.icns", "Removable.icns", "CD.icns"
  // What the device holds could not be read in time and was never read
  // before (the device is busy with another run's reads): content, file
  // system and label are not known, not absent.
  bool unanswered = false;
};

MediaFacts DescribeMedia(const SystemPaths& paths, const BlockDevice& device,
                         const std::vector<BlockDevice>& devices);

// DescribeMedia of every device listed, by program name, all probed at
// once: a device whose reads keep its probe waiting holds up the others no
// longer than itself.
std::map<std::string, MediaFacts> DescribeEveryMedia(const SystemPaths& paths,
                                                     const std::vector<BlockDevice>& devices);

// Whether DescribeMedia would now tell what the device holds (a device it
// described as unanswered that has answered since), asked without waiting:
// a node never answered is read again on a thread of its own, unless a read
// of its disk is still stuck.
bool MediaAnswersNow(const SystemPaths& paths, const BlockDevice& device,
                     const std::vector<BlockDevice>& devices);

// Whether this account can tell what the device holds: udev keeps a record
// of it, or the account can read its node.
bool ContentKnownToAccount(const SystemPaths& paths, const BlockDevice& device);

// Whether a mounted volume's file system stays hidden from this account: it
// cannot tell what the device holds (above), and the mount table names no
// file system either (a FUSE mount that gives no subtype).
bool MountedFileSystemHidden(const SystemPaths& paths, const BlockDevice& device,
                             const std::vector<BlockDevice>& devices);

// While one of these lives, DescribeMedia describes each device (the same
// node, attachment, size and backing file) once and then repeats that
// answer: a burst of queries, such as one build of the drive list, which asks
// about every device several times, probes each device once. The answers are
// forgotten when the last one ends.
class OneLookAtTheMedia {
 public:
  OneLookAtTheMedia();
  ~OneLookAtTheMedia();
  OneLookAtTheMedia(const OneLookAtTheMedia&) = delete;
  OneLookAtTheMedia& operator=(const OneLookAtTheMedia&) = delete;
};

// Device text limited to letters, digits, bytes above ASCII and a few
// punctuation marks; everything else becomes a blank, runs of blanks one.
std::string CleanDeviceText(const std::string& text);

// The partition-scheme name of a udev table type ("gpt" gives
// "GUID_partition_scheme") and the partition-type name of a udev entry type
// ("0xc" gives "DOS_FAT_32", a GPT type its upper-case GUID).
std::string SchemeName(const std::string& udevScheme);
std::string PartitionTypeName(const std::string& udevType);

}  // namespace platform
