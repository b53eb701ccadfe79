/*
 * Drains a non-blocking descriptor in 64 KiB reads until it would block.
 */
#include "framework/ReadAvailable.h"

#include <unistd.h>

#include <cerrno>

namespace fw {

bool readAvailable(int fd, std::string& into) {
  char chunk[65536];
  for (;;) {
    const ssize_t count = read(fd, chunk, sizeof chunk);
    if (count > 0) {
      into.append(chunk, static_cast<size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      // EAGAIN means nothing more for now; end of file or other errors return false.
      return count < 0 && errno == EAGAIN;
    }
  }
}

}  // namespace fw
