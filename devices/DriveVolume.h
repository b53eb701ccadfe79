// The mounted volume of a device as a drive record shows it: its icon, name,
// mount state, and usage as `df` reports it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "devices/TypeValue.h"
#include "framework/FolderItem.h"
#include "shared/MountedVolumes.h"

namespace gDriveFunctions {

std::string VolumeDisplayName(const fw::FolderItem& volume);

// "DisplayName" and "Mounted" = "true"; and, when the record has no icon
// yet, "IconImage" (the volume's 128-pixel icon) and "IconImageMask" (its
// mask drawn into a new 128 x 128 picture). An icon already stored (the
// device kind's) is kept.
void StoreVolumeIdentity(gTypeValueClass& record, const fw::FolderItem& volume);

// "Used" and "Available" in bytes and "Percentage", from the second line of
// `df` for the volume (counted in 512-byte blocks); all three empty (not
// known) when the volume reports a size of 0.
void StoreVolumeUsage(gTypeValueClass& record, const fw::FolderItem& volume);

// The names of the mounted volumes of a device, in the volume list's order
// and joined by ", ": for a whole disk those on the disk itself or on its
// partitions, for a partition the first one on it. Yields after each volume.
// `volumes`: MountedVolumes() or, to paint, KeptMountedVolumes().
std::string MountedVolumeNames(std::string_view bsdName,
                               const std::vector<gVarnholtGlobals1::MountedVolume>& volumes);

}  // namespace gDriveFunctions
