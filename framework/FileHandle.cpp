/*
 * Appends "e" to the mode, so glibc opens the stream close-on-exec; the handle is null on failure.
 */
#include "framework/FileHandle.h"

#include <string>

namespace fw {

FileHandle openFile(const std::filesystem::path& path, const char* mode) {
  const std::string withCloseOnExec = std::string(mode) + "e";
  return FileHandle(std::fopen(path.c_str(), withCloseOnExec.c_str()));
}

}  // namespace fw
