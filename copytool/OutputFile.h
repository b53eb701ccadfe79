#pragma once

#include "base/UniqueFd.h"

#include <cstdint>
#include <string>

namespace ombrin {

// The file one range is copied into: a regular file, opened write-only and
// truncated, reached from "/" one folder at a time through no link that
// anyone but root could have made, and never itself a link; a file that the
// tool has to create itself is given to the user who started it through sudo. Writes go to
// consecutive file positions from 0, each one written in full.
class OutputFile {
 public:
  bool open(const std::string& path);
  // Writes every byte at the current position; false when the system
  // refuses (full disk, I/O error): the file then ends at what was written.
  bool writeFully(const char* data, std::int64_t length);
  void close();

 private:
  tovrin::UniqueFd fd_;
  std::int64_t position_ = 0;
};

}  // namespace ombrin
