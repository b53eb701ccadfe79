#pragma once

#include "UniqueFd.h"

#include <cstdint>
#include <string>

namespace ombrin {

// The file one range is copied into. Opened write-only and truncated, never
// through a symbolic link; a file that the tool has to create itself is given
// to the user who started it through sudo. Writes go to consecutive file
// positions from 0, each one written in full.
class OutputFile {
public:
    bool open(const std::string& path);
    // Writes every byte at the current position; false when the system
    // refuses (full disk, I/O error): the file then ends at what was written.
    bool writeFully(const char* data, std::int64_t length);
    void close();

private:
    UniqueFd fd_;
    std::int64_t position_ = 0;
};

} // namespace ombrin
