// The mount table in the form the program reads: one line per mount,
//   /dev/disk5s1 on /media/user/MY DISK (msdos, local, nodev, nosuid)
// naming listed devices by their program names; a mount of anything else is
// named by its file-system type ("proc on /proc (proc, nodev, nosuid, noexec)").
#pragma once

#include "platform/SystemPaths.h"

#include <string>

namespace platform {

std::string FormatMountList(const SystemPaths& paths);

}  // namespace platform
