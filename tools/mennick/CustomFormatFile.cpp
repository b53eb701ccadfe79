/*
 * Reads the custom-format file whole and turns its bytes into text through the decoder that
 * LoadedDecoder supplies, loading it only when there are bytes to decode. A missing file and an
 * empty file both give empty text and success. Every other failure leaves a message in `error` and
 * returns false.
 */
#include "CustomFormatFile.h"

#include "CodecLoader.h"
#include "plugins/halvicktypes/HalvickTypesFormat.h"
#include "base/ByteCountMark.h"
#include "base/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mennick {

bool ReadCustomFormatFile(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  // O_NOFOLLOW refuses a final symbolic link, and O_NONBLOCK stops the open from waiting on a
  // FIFO. The fstat check below then rejects anything that is not a regular file.
  const tovrin::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd.isOpen() && errno == ENOENT) return true;  // no file yet: no custom formats
  if (!fd.isOpen()) {
    error = "cannot open the custom-format file " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  std::string bytes;
  bool ok = ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
            static_cast<uint64_t>(info.st_size) <= halvicktypes::kMaxFileSize;
  if (ok) {
    bytes.resize(static_cast<size_t>(info.st_size));
    // A short read, such as from a file that shrank after fstat, fails with the same message as a
    // wrong kind or size.
    ok = ::pread(fd.get(), bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
  }
  if (!ok) {
    error = "the custom-format file " + path + " is not a readable regular file of at most " +
            tovrin::MarkByteCount(halvicktypes::kMaxFileSize);
    return false;
  }
  // The empty file is the empty text: reading it loads no cipher.
  if (bytes.empty()) return true;
  const DecodeEntry decode = LoadedDecoder(error);
  if (!decode) return false;
  text.resize(bytes.size());
  size_t length = 0;
  if (!decode(bytes.data(), bytes.size(), text.data(), &length)) {
    text.clear();
    error = "the custom-format file " + path + " does not decode";
    return false;
  }
  text.resize(length);
  return true;
}

}  // namespace mennick
