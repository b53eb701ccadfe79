// The device-kind icons the builder gives drive records: an image and its
// mask from the program's pictures, stored in "IconImage" and
// "IconImageMask" in the picture byte-string form. A pair whose image or
// mask cannot be read is not stored.
#pragma once

#include "devices/TypeValue.h"

namespace gDriveFunctions {

enum class DriveIcon { Removable, Internal, Optical, External, DiskImage };

// True when the kind's image can be read.
bool HasDriveIcon(DriveIcon kind);
void StoreDriveIcon(gTypeValueClass& record, DriveIcon kind);

}  // namespace gDriveFunctions
