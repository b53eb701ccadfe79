// Telling a source that has gone from one with unreadable sectors, after a
// read of it failed: the root tools stop at the first, and skip the second.
#pragma once

#include <string>

namespace tovrin {

// Whether the disk, partition or image file open as `fd` (opened through
// `path`) is no longer there, after a read of it failed with `readError`:
// the error says so (no device, no medium, a lost connection), the node is
// gone or names another device now, the system no longer lists the device
// or gives it no size (a card taken out of its reader), or the file a loop
// device reads from can no longer be reached (its file system's server has
// ended).
bool SourceIsGone(int fd, const std::string& path, int readError);

}  // namespace tovrin
