#include "Sinks.h"

#include "WritingFile.h"
#include "base/SafePath.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace mennick {
namespace {

constexpr size_t kCopyPiece = 1024 * 1024;
constexpr int kMaxNameTries = 100000;

bool diskFull(int error) { return error == ENOSPC || error == EDQUOT; }

int writeAll(int fd, const uint8_t* data, size_t n) {
  while (n > 0) {
    ssize_t done = ::write(fd, data, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += done;
    n -= static_cast<size_t>(done);
  }
  return 0;
}

}  // namespace

std::string FoundFileLine(const FoundFile& file, uint64_t number, const std::string& source) {
  return "Dastrel," + std::to_string(file.start) + ",filefound," + std::to_string(file.length) +
         "," + file.format->extension + "," + file.format->name + "," + std::to_string(number) +
         "," + std::to_string(source.size()) + ",source," + source;
}

void ReportError(Console& console, const std::string& message) {
  console.line("Dastrel,Error," + message);
}

void ReportDiskFull(Console& console, Progress& progress) {
  console.line("Dastrel," + std::to_string(progress.totalBytes()) + ",DiskFull");
}

bool ReportSink::take(const FoundFile& file) {
  progress_.addFile();
  console_.line(FoundFileLine(file, progress_.files(), source_));
  return true;
}

int CopyFoundFile(Source& source, const FoundFile& file, int fd) {
  // not zeroed, and no larger than the file: most found files are small
  const size_t pieceSize = static_cast<size_t>(std::min<uint64_t>(kCopyPiece, file.length));
  const auto piece = std::make_unique_for_overwrite<uint8_t[]>(pieceSize);
  for (const Range& range : file.pieces()) {
    for (uint64_t done = 0; done < range.length;) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(pieceSize, range.length - done));
      size_t got = source.read(range.start + done, piece.get(), n);
      std::memset(piece.get() + got, 0, n - got);
      if (int error = writeAll(fd, piece.get(), n)) return error;
      done += n;
    }
  }
  return 0;
}

FolderSink::~FolderSink() {
  for (auto& [name, fd] : formatFolders_) ::close(fd);
}

int FolderSink::formatFolder(const Format& format) {
  auto it = formatFolders_.find(format.name);
  if (it != formatFolders_.end()) return it->second;
  int fd = tovrin::OpenOrCreateFolderIn(folderFd_, format.name);
  if (fd >= 0) formatFolders_[format.name] = fd;
  return fd;
}

bool FolderSink::take(const FoundFile& file) {
  int folder = formatFolder(*file.format);
  if (folder < 0) {
    int error = errno;
    if (diskFull(error)) return ReportDiskFull(console_, progress_), false;
    ReportError(console_,
                "cannot make the folder " + file.format->name + ": " + std::strerror(error));
    return false;
  }
  const std::string suffix = file.format->extension == "none" ? "" : "." + file.format->extension;
  std::string name;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < kMaxNameTries; ++tries) {
    name = "File" + std::to_string(nextNumber_++) + suffix;
    fd = tovrin::CreateFileIn(folder, name);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    int error = errno;
    if (diskFull(error)) return ReportDiskFull(console_, progress_), false;
    ReportError(console_,
                "cannot create " + file.format->name + "/" + name + ": " + std::strerror(error));
    return false;
  }
  int error = 0;
  {
    WritingFile writing(folder, name);
    error = CopyFoundFile(source_, file, fd);
    if (::close(fd) != 0 && !error) error = errno;
  }
  if (error) {
    ::unlinkat(folder, name.c_str(), 0);  // never leave a cut-short file behind
    if (diskFull(error)) return ReportDiskFull(console_, progress_), false;
    ReportError(console_,
                "cannot write " + file.format->name + "/" + name + ": " + std::strerror(error));
    return false;
  }
  progress_.addFile();
  return true;
}

bool OneFileSink::take(const FoundFile& file) {
  std::string error, name;
  int folder = tovrin::OpenParentSafely(path_, name, error);
  int fd = folder >= 0 ? tovrin::CreateFileIn(folder, name) : -1;
  if (fd < 0) {
    if (folder >= 0) error = path_ + ": " + std::strerror(errno), ::close(folder);
    ReportError(console_, "cannot create the output file: " + error);
    return false;
  }
  int failure = 0;
  {
    WritingFile writing(folder, name);
    failure = CopyFoundFile(source_, file, fd);
    if (::close(fd) != 0 && !failure) failure = errno;
  }
  if (failure) ::unlinkat(folder, name.c_str(), 0);
  ::close(folder);
  if (failure) {
    if (diskFull(failure))
      ReportDiskFull(console_, progress_);
    else
      ReportError(console_, "cannot write the output file: " + std::string(std::strerror(failure)));
    return false;
  }
  progress_.addFile();
  console_.line(FoundFileLine(file, progress_.files(), sourceText_));
  return false;  // one file only
}

}  // namespace mennick
