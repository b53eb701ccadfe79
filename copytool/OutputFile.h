#pragma once

#include "base/UniqueFd.h"

#include <cstdint>
#include <string>

namespace ombrin {

// The file one range is copied into: a regular file, reached from "/" one
// folder at a time through no link that anyone but root could have made, and
// never itself a link. An existing file is emptied only when it has one link
// and belongs to the user who started the tool through sudo; a file that the
// tool has to create itself is given to that user. Writes go to consecutive
// file positions from 0, each one written in full.
class OutputFile {
 public:
  bool open(const std::string& path);
  // Writes every byte at the current position; false when the system
  // refuses (full disk, I/O error): the file then ends at what was written.
  bool writeFully(const char* data, std::int64_t length);
  // Moves on by `length` bytes that read as zeros (the file grows to there).
  bool skip(std::int64_t length);
  void close();

 private:
  tovrin::UniqueFd fd_;
  std::int64_t position_ = 0;
};

}  // namespace ombrin
