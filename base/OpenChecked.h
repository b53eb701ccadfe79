// Opening a file whose path came from outside the program. The open itself
// is made with O_NONBLOCK, so a FIFO, a terminal or a device that waits for a
// peer cannot hold the program in open(); what is opened must then be one of
// the kinds the caller reads or writes, and O_NONBLOCK is cleared again
// before any read or write.
#pragma once

#include "base/UniqueFd.h"

#include <sys/types.h>

#include <string>

namespace tovrin {

enum FileKinds : unsigned {
  kRegularFile = 1u << 0,
  kBlockDevice = 1u << 1,
};

struct CheckedOpen {
  UniqueFd fd;
  int error = 0;           // errno of the call that failed; 0 when opened or wrongKind
  bool wrongKind = false;  // the path names something else than the kinds allowed
  bool ok() const { return fd.isOpen(); }
  // Why nothing was opened, for a message: the system's text or the kind.
  std::string reason() const;
};

// Opens `path` relative to `dirFd` (AT_FDCWD for the current folder) with
// `flags` (O_CLOEXEC is always added) and, when it creates, `mode`.
CheckedOpen OpenChecked(int dirFd, const std::string& path, int flags, unsigned kinds,
                        mode_t mode = 0);

}  // namespace tovrin
