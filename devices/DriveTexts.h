// The texts a device shows the user, from its drive record: the kernel's
// node (never the program's own name), the file of a disk image, a volume's label
// or a disk's model, its size and free space. The rows of the device lists
// draw them, and a list's row text (what typing a name looks for) is made of
// them, so both always agree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "devices/TypeValue.h"
#include "platform/SystemPaths.h"

namespace gDriveFunctions {

// What the user knows a device by, stored in its record by the builder.
inline constexpr const char* kDeviceNodeKey = "Device Node";    // "/dev/sdb1"
inline constexpr const char* kImageFileKey = "Image File";      // a disk image's file
inline constexpr const char* kVolumeLabelKey = "Volume Label";  // the volume's own name

// The byte count a numeric property holds, as a size text ("30.5 MB"); an
// absent value counts as 0.
std::string ByteCountText(const gTypeValueClass& record, const char* key);

// The kernel's node of a device ("/dev/sdb1"), the name the user knows it by
// where the program names it "disk3s1": the node its record holds, else the
// one the system has for that name now; "" when neither knows it.
std::string ShownNode(const gTypeValueClass& record);
std::string ShownNode(const platform::SystemPaths& paths, std::string_view bsdName);

// How a message names a device: what its row is known by beside its node
// ("HOLIDAY (/dev/loop3p1)", "camera.img (/dev/loop3)", "/dev/sdb"), from the
// drive list's record, else the system's node; kText_DeviceNotFound() when
// neither knows the device any more. Never the program's own name.
std::string DeviceWords(std::string_view bsdName);
// The name alone that a device's row is known by (a volume's label, a disk's
// model, an image's file: "HOLIDAY"), which stays true of it after its node
// has gone; "" for a device known by its node only, or not listed.
std::string DeviceName(std::string_view bsdName);
std::string kText_DeviceNotFound();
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

// What a row adds for a device that did not answer when the list was made
// (busy with another program's reads, or failing): its content, file system
// and label are not known, not absent.
std::string kText_NotAnswering();
// True for a record the last build marked so.
bool IsNotAnswering(const gTypeValueClass& record);

// Free space for a volume whose usage is not known (it is not mounted, or its
// file system reports none).
std::string kText_AvailableUnknown();

}  // namespace gDriveFunctions
