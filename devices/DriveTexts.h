// The texts a device shows the user, from its drive record: the kernel's
// node beside the program's name, the file of a disk image, a volume's label
// or a disk's model, its size and free space. The rows of the device lists
// draw them, and a list's row text (what typing a name looks for) is made of
// them, so both always agree.
#pragma once

#include <string>
#include <vector>

#include "devices/TypeValue.h"

namespace gDriveFunctions {

// What the user knows a device by, stored in its record by the builder.
inline constexpr const char* kDeviceNodeKey = "Device Node";    // "/dev/sdb1"
inline constexpr const char* kImageFileKey = "Image File";      // a disk image's file
inline constexpr const char* kVolumeLabelKey = "Volume Label";  // the volume's own name

// The byte count a numeric property holds, as a size text ("30.5 MB"); an
// absent value counts as 0.
std::string ByteCountText(const gTypeValueClass& record, const char* key);

// "/dev/sdb1 (disk3s1)": the kernel's node beside the program's name;
// "/dev/disk3s1" while the node is not known.
std::string NodeBesideName(const std::string& node, const std::string& bsdName);
std::string NodeBesideName(const gTypeValueClass& record);
// "fs.exfat.img" for a disk image and its partitions; "" otherwise.
std::string ImageFileName(const gTypeValueClass& record);

// The three kinds of row: a device with a mounted volume, a whole disk, a
// partition. A record is drawn as a mounted row whenever "Mounted" is true.
enum class RowKind { Mounted, Disk, Volume };
RowKind RowKindOf(const gTypeValueClass& record);

struct RowTexts {
  std::string label;     // "Device", "Volume"; none for a mounted row
  std::string headline;  // the name the row is known by
  std::vector<std::string> details;  // one per line below or beside it
  // Everything the row shows, its headline first.
  std::string Joined() const;
};

RowTexts TextsOfRow(const gTypeValueClass& record, RowKind kind);

// Free space for a volume whose usage is not known (it is not mounted, or its
// file system reports none).
std::string kText_AvailableUnknown();

}  // namespace gDriveFunctions
