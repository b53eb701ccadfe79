#include "Sinks.h"

#include "base/CutName.h"
#include "base/SafePath.h"
#include "base/UniqueFd.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace mennick {
namespace sinks {
namespace {

constexpr size_t kCopyPiece = 1024 * 1024;
constexpr int kMaxNameTries = 100000;
// Output past the bytes of the ranges given so far: unchecked carves that
// overlap files written before the ranges holding the rest of the free
// space have come (a quick recovery gives them one at a time).
constexpr uint64_t kOutputAllowance = 1 << 20;

bool diskFull(int error) { return error == ENOSPC || error == EDQUOT; }

// How many bytes from a file's start lie at the same place on the source in
// two readings of its pieces.
uint64_t BytesInPlace(const std::vector<Range>& a, const std::vector<Range>& b) {
  uint64_t same = 0;
  for (size_t i = 0; i < a.size() && i < b.size() && a[i].start == b[i].start; ++i) {
    same += std::min(a[i].length, b[i].length);
    if (a[i].length != b[i].length) break;
  }
  return same;
}

// The pieces of a file past its first `skip` bytes.
std::vector<Range> PiecesFrom(const std::vector<Range>& pieces, uint64_t skip) {
  std::vector<Range> rest;
  for (const Range& piece : pieces) {
    if (skip >= piece.length) {
      skip -= piece.length;
      continue;
    }
    rest.push_back({piece.start + skip, piece.length - skip});
    skip = 0;
  }
  return rest;
}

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
}  // namespace sinks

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

void ReportDeviceGone(Console& console, Progress& progress) {
  console.line("Dastrel," + std::to_string(progress.totalBytes()) + ",DeviceGone");
}

std::string NumberedName(const Format& format, uint64_t number) {
  return "File" + std::to_string(number) + (format.extension == "none" ? "" : "." + format.extension);
}

bool ReportSink::take(const FoundFile& file) {
  progress_.addFile();
  console_.line(FoundFileLine(file, progress_.files(), source_));
  // a file cut short is listed so, under the name a write would give it
  if (file.cutShort) {
    progress_.addCutFile();
    console_.line("Dastrel," + std::to_string(file.start) + ",CutFile," +
                  std::to_string(file.length) + "," + file.format->name + "/" +
                  tovrin::CutName(NumberedName(*file.format, progress_.files())));
  }
  return true;
}

Copied CopyFoundFile(Source& source, const FoundFile& file, uint64_t length, int fd) {
  // not zeroed, and no larger than the file: most found files are small
  const size_t pieceSize = static_cast<size_t>(std::clamp<uint64_t>(length, 1, sinks::kCopyPiece));
  const auto piece = std::make_unique_for_overwrite<uint8_t[]>(pieceSize);
  Copied copied;
  for (const Range& range : file.pieces()) {
    for (uint64_t done = 0; done < range.length && copied.written < length;) {
      const size_t n = static_cast<size_t>(
          std::min<uint64_t>({pieceSize, range.length - done, length - copied.written}));
      const size_t got = source.copyOut(range.start + done, piece.get(), n, copied.unreadable);
      // the source failed as a whole (gone, or ended early): the file ends with what it gave
      if ((copied.error = sinks::writeAll(fd, piece.get(), got))) return copied;
      copied.written += got;
      if (got < n) return copied;
      done += n;
    }
  }
  return copied;
}

int FolderSink::formatFolder(const Format& format) {
  auto it = formatFolders_.find(format.name);
  if (it != formatFolders_.end()) return it->second.get();
  tovrin::UniqueFd fd(tovrin::OpenOrCreateFolderIn(folderFd_, format.name));
  if (!fd.isOpen()) return -1;
  return formatFolders_.emplace(format.name, std::move(fd)).first->second.get();
}

int FolderSink::createNumbered(int folder, const Format& format, std::string& whole) {
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < sinks::kMaxNameTries; ++tries) {
    whole = NumberedName(format, tally_.nextNumber++);
    fd = tovrin::CreateFileIn(folder, tovrin::CutName(whole));
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

FolderSink::Room FolderSink::roomFor(int folder, uint64_t length) const {
  struct statvfs disk {};
  if (::fstatvfs(folder, &disk) != 0 || disk.f_frsize == 0) return {};  // unknown: try
  // the file's blocks and one more for what the file system keeps of it
  const uint64_t blocks = length / disk.f_frsize + (length % disk.f_frsize ? 1 : 0) + 1;
  return {blocks <= disk.f_bavail, disk.f_bavail >= 2};
}

// A failure that ends the run: the full disk, or another error, said.
bool FolderSink::failed(int error, const std::string& what) {
  if (sinks::diskFull(error)) return ReportDiskFull(console_, progress_), false;
  ReportError(console_, what + ": " + std::strerror(error));
  return false;
}

void FolderSink::reportWritten(const FoundFile& file, bool cut, const Copied& copied,
                               const std::string& path) {
  const std::string at = std::to_string(file.start);
  if (cut) {
    progress_.addCutFile();
    console_.line("Dastrel," + at + ",CutFile," + std::to_string(copied.written) + "," + path);
  }
  if (copied.unreadable) {
    progress_.addPartialFile();
    console_.line("Dastrel," + at + ",PartialFile," + std::to_string(copied.unreadable) + "," +
                  std::to_string(copied.written) + "," + path);
  }
}

void FolderSink::reportLeftOut(const FoundFile& file, const std::string& name) {
  progress_.addLeftOut();
  console_.line("Dastrel," + std::to_string(file.start) + ",LeftOut," +
                std::to_string(file.length) + "," + file.format->name + "/" + name);
}

bool FolderSink::take(const FoundFile& file) {
  if (file.repieced) return rewrite(file);
  auto leaveOut = [&](const std::string& name) {
    reportLeftOut(file, name);
    return true;
  };
  auto nextName = [&] { return NumberedName(*file.format, tally_.nextNumber++); };
  int folder = formatFolder(*file.format);
  if (folder < 0)
    return sinks::diskFull(errno) ? leaveOut(nextName())
                                  : failed(errno, "cannot make the folder " + file.format->name);
  // a file whose bytes nothing checked is cut where the output would
  // outgrow the bytes the runs were given
  const uint64_t bound = tally_.allowed + sinks::kOutputAllowance;
  const uint64_t allowed = bound > tally_.written ? bound - tally_.written : 0;
  const uint64_t length = file.verified ? file.length : std::min(file.length, allowed);
  bool cut = file.cutShort || length < file.length;
  const Room room = roomFor(folder, length);
  if (!room.forAny) return ReportDiskFull(console_, progress_), false;
  if (length == 0 || !room.forFile) return leaveOut(nextName());
  std::string whole;
  const int fd = createNumbered(folder, *file.format, whole);
  std::string name = tovrin::CutName(whole);
  if (fd < 0)
    return sinks::diskFull(errno)
               ? leaveOut(whole)
               : failed(errno, "cannot create " + file.format->name + "/" + name);
  Copied copied = CopyFoundFile(source_, file, length, fd);
  struct stat written {};
  const bool known = ::fstat(fd, &written) == 0;
  if (::close(fd) != 0 && !copied.error) copied.error = errno;
  // The file did not fit after all (the file system needed more than the
  // room looked at): what was written of it goes, so that the smaller files
  // after it still find room, and it is left out as one that did not fit.
  if (sinks::diskFull(copied.error) && known && removeWritten(folder, name, written))
    return leaveOut(whole);
  if (copied.written == 0) {
    // nothing of it landed: no empty file stays to look like one
    ::unlinkat(folder, name.c_str(), 0);
    return copied.error ? failed(copied.error, "cannot write " + file.format->name + "/" + whole)
                        : !source_.fatal();  // a source that failed ends the run
  }
  tally_.written += copied.written;
  progress_.addFile();
  // whole: it takes its own name; else it keeps what was written under the cut one
  cut = cut || copied.error || copied.written < length;
  if (!cut && tovrin::RenameNoReplace(folder, name, whole) == 0) name = whole;
  const std::string path = file.format->name + "/" + name;
  reportWritten(file, cut, copied, path);
  if (file.held && known && !copied.error)
    tally_.held[file.start] = {.whole = whole,
                               .name = name,
                               .pieces = file.pieces(),
                               .bytes = copied.written,
                               .partial = copied.unreadable > 0,
                               .device = written.st_dev,
                               .inode = written.st_ino};
  // (a write that fails for another reason ends the run: what the file
  // left of it is taken)
  return !copied.error || failed(copied.error, "cannot write " + path);
}

bool FolderSink::removeWritten(int folder, const std::string& name, const struct stat& written) {
  struct stat now {};
  return ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         now.st_dev == written.st_dev && now.st_ino == written.st_ino &&
         ::unlinkat(folder, name.c_str(), 0) == 0;
}

bool FolderSink::rewrite(const FoundFile& file) {
  const auto found = tally_.held.find(file.start);
  if (found == tally_.held.end()) return true;  // not written by these runs: it stays as it was
  const HeldWrite was = std::move(found->second);
  tally_.held.erase(found);
  const std::string name = tovrin::CutName(was.whole);
  const bool wasWhole = was.name != name;
  // as many bytes as were written, or all of a file its walk now checks,
  // or now takes whole where it was written cut
  const uint64_t length = file.verified || (!wasWhole && !file.cutShort)
                              ? file.length
                              : std::min(file.length, was.bytes);
  const uint64_t inPlace = std::min(sinks::BytesInPlace(was.pieces, file.pieces()), length);
  const int folder = formatFolder(*file.format);
  if (folder < 0 || (inPlace == length && length == was.bytes)) return true;  // nothing moved
  // the file these runs wrote, and no other that took its name since
  tovrin::UniqueFd fd(::openat(folder, was.name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat now {};
  if (!fd.isOpen() || ::fstat(fd.get(), &now) != 0 || !S_ISREG(now.st_mode) ||
      now.st_dev != was.device || now.st_ino != was.inode)
    return true;
  // under its cut name while it is written again: a scanner ended meanwhile
  // leaves it named so
  if (wasWhole && tovrin::RenameNoReplace(folder, was.name, name) != 0) return true;
  FoundFile rest = file;
  rest.split = sinks::PiecesFrom(file.pieces(), inPlace);
  rest.length = length - inPlace;
  if (!rest.split.empty()) rest.start = rest.split.front().start;
  Copied copied;
  if (::lseek(fd.get(), static_cast<off_t>(inPlace), SEEK_SET) < 0)
    copied.error = errno;
  else if (rest.length)
    copied = CopyFoundFile(source_, rest, rest.length, fd.get());
  // (where the source failed, the file ends with what it gave)
  const uint64_t kept = copied.written < rest.length ? inPlace + copied.written : length;
  if (!copied.error && ::ftruncate(fd.get(), static_cast<off_t>(kept)) != 0) copied.error = errno;
  if (::close(fd.release()) != 0 && !copied.error) copied.error = errno;
  tally_.written = tally_.written - std::min(tally_.written, was.bytes) + kept;
  const bool cut = copied.error || file.cutShort || kept < file.length ||
                   tovrin::RenameNoReplace(folder, name, was.whole) != 0;
  const std::string path = file.format->name + "/" + (cut ? name : was.whole);
  // its unreadable blocks were said already where it had any
  copied.written = kept;
  if (was.partial) copied.unreadable = 0;
  reportWritten(file, wasWhole && cut, copied, path);
  return !copied.error || failed(copied.error, "cannot write " + path);
}

bool OneFileSink::take(const FoundFile& file) {
  std::string error, name;
  const tovrin::UniqueFd folder(tovrin::OpenParentSafely(path_, name, error));
  int fd = folder.isOpen() ? tovrin::CreateFileIn(folder.get(), name) : -1;
  if (fd < 0) {
    if (folder.isOpen()) error = path_ + ": " + std::strerror(errno);
    ReportError(console_, "cannot create the output file: " + error);
    return false;
  }
  int failure = CopyFoundFile(source_, file, file.length, fd).error;
  if (::close(fd) != 0 && !failure) failure = errno;
  // a file cut short by a failed write keeps what was written
  if (failure) {
    if (sinks::diskFull(failure))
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
