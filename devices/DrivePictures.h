// The device-kind icons the builder gives drive records: an image and its
// mask, stored in "IconImage" and "IconImageMask" in the picture byte-string
// form. They come from the desktop's icon theme (drive-harddisk,
// drive-removable-media, media-optical ...), from the program's own drawn
// pictures where the theme has none and always for disk images. A pair whose
// image or mask cannot be read is not stored.
#pragma once

#include "devices/TypeValue.h"

namespace gDriveFunctions {

enum class DriveIcon { Removable, Internal, Optical, External, DiskImage };

// True when the kind's image can be read.
bool HasDriveIcon(DriveIcon kind);
void StoreDriveIcon(gTypeValueClass& record, DriveIcon kind);

}  // namespace gDriveFunctions
