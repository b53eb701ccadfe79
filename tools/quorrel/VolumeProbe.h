#pragma once
#include "Device.h"
#include "FreeRanges.h"

namespace quorrel {

// Recognises the volume at the start of `device` and maps its free space; throws
// VolumeError for any other content or damaged metadata.
VolumeMap mapVolume(Device& device);

}  // namespace quorrel
