// gDriveFunctions: the drive list and the flags and counts through which the
// device watcher, the drive-list builder and the main window coordinate. All
// are touched only from the event-loop thread (cooperative threads included).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/TypeValue.h"

namespace gDriveFunctions {

// The one drive list: drive records by device name. Made, empty, when the
// application opens; afterwards only the builder changes it.
inline std::shared_ptr<gTypeValueArray> gDrives;
// Whole disks with the internal-disk icon, as the last build found them.
inline std::vector<std::string> gDrivesListToCheck;
// True while a build runs: no second build starts and the watcher does not count.
inline bool gDriveBuildDriveListInProgress = false;
// The counts the watcher stored at the last change it saw. -1 (either) or 0
// (the drive count) make its next tick ask for a build.
inline int32_t gDriveOldDeviceCount = 0;
inline int32_t gDriveOldDriveCount = 0;
// What the two listings said at that tick: a device that goes while another
// comes leaves both counts as they were, but not the listing.
inline std::string gDriveOldDeviceListing;
inline std::string gDriveOldMountListing;

}  // namespace gDriveFunctions
