/*
 * Loops pread until count bytes are placed, retrying EINTR and stopping at end of file or at any
 * other error.
 */
#include "base/ReadAt.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace tovrin {

size_t ReadAt(int fd, char* into, size_t count, uint64_t offset) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, into + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

}  // namespace tovrin
