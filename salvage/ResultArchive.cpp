/*
 * Writes and reads the result archive. Each found file becomes five key/value records built by
 * Prefs_MakeLine, and the source record comes last. ArchiveReader opens a regular file by
 * descriptor, and Next walks from position_. Each record is a 4-byte big-endian key length, the
 * key, a 4-byte value length and the value. Fields gather in pending_ until a source record
 * completes a file. The first field that runs past the end gives Cut, and the first one that is
 * too long gives Damaged. After either, nothing more is read.
 */
#include "salvage/ResultArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/Text.h"
#include "shared/Records.h"

namespace salvage {

namespace {

// These are the record keys, matched ignoring case when read.
constexpr std::string_view kExtensionKey = "array_extension";
constexpr std::string_view kTypeKey = "array_type";
constexpr std::string_view kStartKey = "array_start";
constexpr std::string_view kLengthKey = "array_length";
constexpr std::string_view kSourceKey = "array_source";
constexpr std::array<std::string_view, 5> kKeys = {kExtensionKey, kTypeKey, kStartKey, kLengthKey,
                                                   kSourceKey};

// The most significant byte comes first: the bytes 00 00 01 02 give 258.
uint32_t bigEndian32(const unsigned char* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         bytes[3];
}

}  // namespace

std::string ArchiveRecords(const ArchivedFile& file) {
  using gVarnholtGlobals1::Prefs_MakeLine;
  using gVarnholtGlobals1::Str_MakeLongLong;
  return Prefs_MakeLine(kExtensionKey, file.extension) + Prefs_MakeLine(kTypeKey, file.type) +
         Prefs_MakeLine(kStartKey, Str_MakeLongLong(file.start)) +
         Prefs_MakeLine(kLengthKey, Str_MakeLongLong(file.length)) +
         Prefs_MakeLine(kSourceKey, file.source);
}

ArchiveReader::ArchiveReader(const std::filesystem::path& file) {
  // Opens read-only. O_CLOEXEC keeps the descriptor out of child processes.
  fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd_ < 0 || ::fstat(fd_, &status) != 0) {
    openError_ = std::error_code(errno, std::generic_category());
  } else if (!S_ISREG(status.st_mode)) {
    // A path to a folder or a device is refused.
    openError_ = std::make_error_code(std::errc::invalid_argument);  // a folder or a device
  } else {
    size_ = static_cast<uint64_t>(status.st_size);
    return;
  }
  // On any failure fd_ is left at -1, and every later read sees a closed reader.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

ArchiveReader::~ArchiveReader() {
  if (fd_ >= 0) ::close(fd_);
}

// pread reads at an absolute offset and moves no shared file position. The loop retries on EINTR
// and carries on after short reads. It returns false on an error or an early end of file.
bool ArchiveReader::readAt(uint64_t position, char* into, size_t count) const {
  size_t done = 0;
  while (done < count) {
    const ssize_t got =
        ::pread(fd_, into + done, count - done, static_cast<off_t>(position + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

bool ArchiveReader::LooksLikeArchive() const {
  if (fd_ < 0) return false;
  // An empty file counts as an archive that holds no files.
  if (size_ == 0) return true;
  // The first record's length and key, as far as the file holds them.
  std::string head(static_cast<size_t>(std::min<uint64_t>(size_, 4 + kExtensionKey.size())), '\0');
  if (!readAt(0, head.data(), head.size())) return false;
  for (std::string_view key : kKeys) {
    // The length bytes exactly, the key's letters in any case.
    const std::string expected =
        gVarnholtGlobals1::Str_MakeLong(static_cast<uint32_t>(key.size())) + std::string(key);
    // A file shorter than one record passes as long as the bytes it does hold match a key's start.
    const size_t compared = std::min(head.size(), expected.size());
    const size_t lengthBytes = std::min<size_t>(compared, 4);
    const std::string_view have(head.data(), compared), want(expected.data(), compared);
    if (have.substr(0, lengthBytes) == want.substr(0, lengthBytes) &&
        fw::eqNoCase(have.substr(lengthBytes), want.substr(lengthBytes)))
      return true;
  }
  return false;
}

ArchiveReader::Field ArchiveReader::readLength(uint32_t& length) {
  unsigned char bytes[4];
  // position_ never goes past size_, so this subtraction cannot wrap.
  if (size_ - position_ < sizeof bytes ||
      !readAt(position_, reinterpret_cast<char*>(bytes), sizeof bytes))
    return Field::Cut;
  position_ += sizeof bytes;
  length = bigEndian32(bytes);
  return Field::Ok;
}

ArchiveReader::Field ArchiveReader::readBytes(uint32_t length, uint32_t maximum,
                                              std::string& into) {
  // The end of the file is checked first. A length that is both too long and runs past the end
  // counts as Cut, not Damaged.
  if (length > size_ - position_) return Field::Cut;
  if (length > maximum) return Field::Damaged;
  into.assign(length, '\0');
  if (!readAt(position_, into.data(), length)) return Field::Cut;
  position_ += length;
  return Field::Ok;
}

ArchiveReader::Step ArchiveReader::Next(ArchivedFile& file) {
  // A reader whose open failed reports Damaged at once.
  if (fd_ < 0) return Step::Damaged;
  auto ending = [this](Field field) {
    position_ = size_;  // nothing more is read
    return field == Field::Damaged ? Step::Damaged : Step::Cut;
  };
  while (position_ < size_) {
    // Any record read after the last complete file marks a file as pending.
    pendingRecords_ = true;
    uint32_t keyLength = 0, valueLength = 0;
    std::string key, value;
    if (Field f = readLength(keyLength); f != Field::Ok) return ending(f);
    if (Field f = readBytes(keyLength, kMaxKeyLength, key); f != Field::Ok) return ending(f);
    if (Field f = readLength(valueLength); f != Field::Ok) return ending(f);
    const bool known = std::any_of(kKeys.begin(), kKeys.end(),
                                   [&](std::string_view k) { return fw::eqNoCase(key, k); });
    // An unknown key's value is skipped by its length, with no maximum applied.
    if (!known) {
      // Skipped by its length, never read.
      if (valueLength > size_ - position_) return ending(Field::Cut);
      position_ += valueLength;
      continue;
    }
    if (Field f = readBytes(valueLength, kMaxValueLength, value); f != Field::Ok) return ending(f);
    // pending_ is not cleared between files, so a field that does not come before the next source
    // record keeps the previous file's value.
    if (fw::eqNoCase(key, kExtensionKey))
      pending_.extension = std::move(value);
    else if (fw::eqNoCase(key, kTypeKey))
      pending_.type = std::move(value);
    else if (fw::eqNoCase(key, kStartKey))
      pending_.start = gVarnholtGlobals1::Str_ReturnLong(value);
    else if (fw::eqNoCase(key, kLengthKey))
      pending_.length = gVarnholtGlobals1::Str_ReturnLong(value);
    else {
      // The source record completes a file, whatever order the other records came in.
      pending_.source = std::move(value);
      pendingRecords_ = false;
      file = pending_;
      return Step::File;
    }
  }
  // Records left over after the last source record mean the archive was cut. A file that ends
  // right after a source record gives End.
  return pendingRecords_ ? Step::Cut : Step::End;
}

}  // namespace salvage
