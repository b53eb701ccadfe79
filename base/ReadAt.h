// Reading a stretch of a file at an offset, through short reads and
// interrupted calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrin {

// Reads up to `count` bytes at `offset` into `into`; how many were read,
// fewer at the file's end or at an error.
size_t ReadAt(int fd, char* into, size_t count, uint64_t offset);

}  // namespace tovrin
