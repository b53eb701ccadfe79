#pragma once
#include "Bytes.h"
#include "Device.h"
#include "FreeRanges.h"

namespace quorrel {

// True when the first sector carries the marks of a FAT boot sector (jump instruction and
// boot signature or FAT type text); its fields are checked only by readFatMap.
bool looksLikeFat(ByteSpan bootSector);

// Free clusters (FAT entry 0) of the FAT12/16/32 volume that starts at byte 0 of `device`.
VolumeMap readFatMap(Device& device, ByteSpan bootSector);

}  // namespace quorrel
