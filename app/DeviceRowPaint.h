// How a row of a device list is painted, from the list's names and the drive
// list as they stand when the row is painted:
//   a record whose "Mounted" is "true"        the mounted-volume row;
//   else a whole disk ("disk<N>")             the disk row, with the tree's top;
//   else (a partition)                        the volume row, tree 1 when the
//                                             next row is a partition, else 0;
//   "Mounted" = "false"                       a light grey background.
// A row with no name behind it, or whose device has left the drive list
// since the lists were made, draws nothing but the list's own background.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/DriveRecord.h"
#include "devices/TypeValue.h"

namespace DeviceRowPaint {

enum class Content { Nothing, MountedVolume, WholeDisk, Partition };

struct Decision {
  Content content = Content::Nothing;
  int32_t tree = 0;  // for Partition
  bool greyBackground = false;
  gDriveTypeValuePtr record;  // for every content but Nothing
};

Decision Decide(const std::vector<std::string>& names, int row, const gTypeValueArray& drives);

// Paints the decided content into a row's graphics.
void PaintContent(const Decision& decision, fw::Graphics& g);
void PaintBackground(const Decision& decision, fw::Graphics& g);

}  // namespace DeviceRowPaint
