// What tells one device from another of the same size: an identity read from
// what it holds. The UUID of its file system, else that of its partition
// table (as udev recorded them, else as libblkid reads them from the node),
// else a hash of its first 64 KiB (a device that holds neither). Empty when
// none can be read (udev keeps no record and the node may not be read, or
// the device, busy with another run's reads, has not answered yet: see
// NodeContent.h).
#pragma once

#include <string>

#include "platform/BlockDevices.h"
#include "platform/SystemPaths.h"

namespace platform {

// "uuid:...", "ptuuid:..." or "head:...", or "".
std::string ReadContentIdentity(const SystemPaths& paths, const BlockDevice& device,
                                const std::string& node);

}  // namespace platform
