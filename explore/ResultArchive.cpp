/*
 * Writes and reads the result archive's length-prefixed records. ArchiveRecords and
 * ArchiveDeviceRecords build the bytes for one found file and for the device. ArchiveReader serves
 * every read from a cached block through view, and layers readLength, readBytes and readRecord on
 * top of it, each advancing position_ only on success. Device scans the first records from the
 * start and then restores position_. Next gathers records into pending_ and hands out a file at
 * each source record.
 */
#include "explore/ResultArchive.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "base/OpenChecked.h"
#include "base/ReadAt.h"
#include "base/Text.h"
#include "shared/Records.h"

namespace explore {

namespace {

constexpr std::string_view kExtensionKey = "array_extension";
constexpr std::string_view kTypeKey = "array_type";
constexpr std::string_view kStartKey = "array_start";
constexpr std::string_view kLengthKey = "array_length";
constexpr std::string_view kSourceKey = "array_source";
constexpr std::array<std::string_view, 5> kKeys = {kExtensionKey, kTypeKey, kStartKey, kLengthKey,
                                                   kSourceKey};
constexpr std::string_view kDeviceNameKey = "archive_device_name";
constexpr std::string_view kDeviceSizeKey = "archive_device_size";
constexpr std::string_view kDeviceIdentityKey = "archive_device_identity";
constexpr std::string_view kDeviceKnownAsKey = "archive_device_known_as";
constexpr std::array<std::string_view, 4> kDeviceKeys = {kDeviceNameKey, kDeviceSizeKey,
                                                         kDeviceIdentityKey, kDeviceKnownAsKey};
// The device records follow the first file's five; a few more are looked at.
constexpr int kDeviceRecordsLookedAt = 16;

// Most significant byte first: bytes 00 00 01 02 give 258.
uint32_t bigEndian32(const unsigned char* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         bytes[3];
}

bool sameKey(std::string_view key, std::string_view known) {
  // The sizes are compared first, so eqNoCase only ever sees views of equal length.
  return key.size() == known.size() && tovrin::eqNoCase(key, known);
}

template <size_t N>
bool isOneOf(std::string_view key, const std::array<std::string_view, N>& keys) {
  return std::any_of(keys.begin(), keys.end(),
                     [key](std::string_view known) { return sameKey(key, known); });
}

// The archive's own spelling of a key it knows, whatever the letter case;
// empty for any other key.
std::string_view knownKey(std::string_view key) {
  // Returning the constant's own view lets callers compare the result with == against the k
  // constants, and keeps it valid after block_ is refilled.
  for (std::string_view known : kKeys)
    if (sameKey(key, known)) return known;
  for (std::string_view known : kDeviceKeys)
    if (sameKey(key, known)) return known;
  return {};
}

}  // namespace

std::string ArchiveRecords(const FoundFile& file) {
  using gVarnholtGlobals1::Prefs_MakeLine;
  using gVarnholtGlobals1::Str_MakeLongLong;
  // Source is written last because the reader completes a file when it reads the source record.
  return Prefs_MakeLine(kExtensionKey, file.extension) + Prefs_MakeLine(kTypeKey, file.type) +
         Prefs_MakeLine(kStartKey, Str_MakeLongLong(file.start)) +
         Prefs_MakeLine(kLengthKey, Str_MakeLongLong(file.length)) +
         Prefs_MakeLine(kSourceKey, file.source);
}

std::string ArchiveDeviceRecords(const ArchiveDevice& device) {
  using gVarnholtGlobals1::Prefs_MakeLine;
  return Prefs_MakeLine(kDeviceNameKey, device.name) +
         Prefs_MakeLine(kDeviceSizeKey, gVarnholtGlobals1::Str_MakeLongLong(device.size)) +
         Prefs_MakeLine(kDeviceIdentityKey, device.identity) +
         Prefs_MakeLine(kDeviceKnownAsKey, device.knownAs);
}

// fd_ is set only when the open and the fstat both succeed, so each failure leaves fd_ closed.
// LooksLikeArchive, Device and Next check for this.
ArchiveReader::ArchiveReader(const std::filesystem::path& file) {
  tovrin::CheckedOpen opened = tovrin::OpenChecked(AT_FDCWD, file, O_RDONLY, tovrin::kRegularFile);
  struct stat status {};
  if (opened.wrongKind) {
    wrongKind_ = true;
    openError_ = std::make_error_code(std::errc::invalid_argument);
  } else if (!opened.ok()) {
    openError_ = std::error_code(opened.error, std::generic_category());
  } else if (::fstat(opened.fd.get(), &status) != 0) {
    openError_ = std::error_code(errno, std::generic_category());
  } else {
    size_ = static_cast<uint64_t>(status.st_size);
    fd_ = std::move(opened.fd);
  }
}

const char* ArchiveReader::view(uint64_t position, size_t count) {
  // The bounds test is written as count > size_ - position so that position + count cannot
  // overflow.
  if (position > size_ || count > size_ - position) return nullptr;
  // The cached block is reused only when it covers the whole range. Otherwise up to kBlockSize
  // bytes are read from position: view(2.5 MiB, 4) on a 3 MiB file caches the last 0.5 MiB.
  if (position < blockStart_ || position + count > blockStart_ + block_.size()) {
    // One large read from here on, instead of one for each field.
    block_.resize(static_cast<size_t>(std::min<uint64_t>(kBlockSize, size_ - position)));
    blockStart_ = position;
    const size_t done = tovrin::ReadAt(fd_.get(), block_.data(), block_.size(), position);
    // A short read trims the block, and a view longer than what was read fails.
    block_.resize(done);
    if (count > done) return nullptr;
  }
  return block_.data() + (position - blockStart_);
}

bool ArchiveReader::LooksLikeArchive() {
  if (!fd_.isOpen()) return false;
  // An empty file counts as an archive, being what saving no files produces.
  if (size_ == 0) return true;
  // The first record's length and key, as far as the file holds them.
  const size_t headSize = static_cast<size_t>(std::min<uint64_t>(size_, 4 + kExtensionKey.size()));
  const char* bytes = view(0, headSize);
  if (!bytes) return false;
  const std::string head(bytes, headSize);
  for (std::string_view key : kKeys) {
    // The length bytes exactly, the key's letters in any case.
    const std::string expected =
        gVarnholtGlobals1::Str_MakeLong(static_cast<uint32_t>(key.size())) + std::string(key);
    // Only what both the file and the expected record hold is compared. For a shorter key such as
    // "array_type", the bytes after it, which start the value's length, are ignored.
    const size_t compared = std::min(head.size(), expected.size());
    const size_t lengthBytes = std::min<size_t>(compared, 4);
    const std::string_view have(head.data(), compared), want(expected.data(), compared);
    if (have.substr(0, lengthBytes) == want.substr(0, lengthBytes) &&
        tovrin::eqNoCase(have.substr(lengthBytes), want.substr(lengthBytes)))
      return true;
  }
  return false;
}

ArchiveReader::Field ArchiveReader::readLength(uint32_t& length) {
  // A length cut short at the end of the file is Cut, and position_ does not move.
  const char* bytes = view(position_, 4);
  if (!bytes) return Field::Cut;
  position_ += 4;
  length = bigEndian32(reinterpret_cast<const unsigned char*>(bytes));
  return Field::Ok;
}

ArchiveReader::Field ArchiveReader::readBytes(uint32_t length, uint32_t maximum,
                                              std::string_view& into) {
  // Cut is tested before Damaged: a 100000-byte value with 50 bytes left is Cut, but with 200000
  // bytes left it is Damaged.
  if (length > size_ - position_) return Field::Cut;
  if (length > maximum) return Field::Damaged;
  const char* bytes = view(position_, length);
  if (!bytes) return Field::Cut;
  into = std::string_view(bytes, length);
  position_ += length;
  return Field::Ok;
}

ArchiveReader::Field ArchiveReader::readRecord(std::string_view& key, std::string_view& value,
                                               bool& skipped) {
  uint32_t keyLength = 0, valueLength = 0;
  if (Field f = readLength(keyLength); f != Field::Ok) return f;
  if (Field f = readBytes(keyLength, kMaxKeyLength, key); f != Field::Ok) return f;
  // The key's own spelling, which the next read cannot move from under it.
  key = knownKey(key);
  // Unknown keys are still limited to kMaxKeyLength.
  skipped = key.empty();
  if (Field f = readLength(valueLength); f != Field::Ok) return f;
  if (!skipped) return readBytes(valueLength, kMaxValueLength, value);
  // Skipped by its length, never read.
  if (valueLength > size_ - position_) return Field::Cut;
  position_ += valueLength;
  return Field::Ok;
}

std::optional<ArchiveDevice> ArchiveReader::Device() {
  if (!fd_.isOpen()) return std::nullopt;
  const uint64_t resumeAt = position_;
  std::optional<ArchiveDevice> device;
  bool firstFileRead = false;
  position_ = 0;
  // Reads from the start for at most kDeviceRecordsLookedAt records, stopping at the end or at the
  // first record that is not Ok.
  for (int record = 0; record < kDeviceRecordsLookedAt && position_ < size_; ++record) {
    std::string_view key, value;
    bool skipped = false;
    if (readRecord(key, value, skipped) != Field::Ok) break;
    if (skipped) continue;
    if (!isOneOf(key, kDeviceKeys)) {
      if (firstFileRead) break;  // the next file's records: no device records follow
      // Only the source record sets this, and it ends the first file's group. The next file record
      // after it, rather than a device record, ends the search.
      firstFileRead = key == kSourceKey;
      continue;
    }
    // Device fields that are absent keep their defaults; the result is empty only when no device
    // record was seen.
    if (!device) device.emplace();
    if (key == kDeviceNameKey)
      device->name = value;
    else if (key == kDeviceSizeKey)
      device->size = gVarnholtGlobals1::Str_ReturnLong(value);
    else if (key == kDeviceIdentityKey)
      device->identity = value;
    else
      device->knownAs = value;
  }
  // Restored so that Next continues where it was, whenever Device is called.
  position_ = resumeAt;
  return device;
}

ArchiveReader::Step ArchiveReader::Next(FoundFile& file) {
  if (!fd_.isOpen()) return Step::Damaged;
  auto ending = [this](Field field) {
    // Later calls read nothing, and return Cut while records were pending, End otherwise.
    position_ = size_;  // nothing more is read
    return field == Field::Damaged ? Step::Damaged : Step::Cut;
  };
  const uint64_t began = position_;
  while (position_ < size_) {
    // Checked before each record, so one call reads at most kStepBytes plus one record. pending_
    // is kept across a Reading return.
    if (position_ - began >= kStepBytes) return Step::Reading;
    std::string_view key, value;
    bool skipped = false;
    if (Field f = readRecord(key, value, skipped); f != Field::Ok) return ending(f);
    // Device records do not mark a group as begun, so an archive ending right after them still
    // ends cleanly.
    if (!skipped && isOneOf(key, kDeviceKeys)) continue;  // read by Device()
    // Any other record, including a skipped one, counts as the start of a group.
    pendingRecords_ = true;
    if (skipped) continue;
    // pending_ is never reset, so a group lacking "array_type" keeps the type of the group before
    // it.
    if (key == kExtensionKey)
      pending_.extension = value;
    else if (key == kTypeKey)
      pending_.type = value;
    else if (key == kStartKey)
      pending_.start = gVarnholtGlobals1::Str_ReturnLong(value);
    else if (key == kLengthKey)
      pending_.length = gVarnholtGlobals1::Str_ReturnLong(value);
    else {
      pending_.source = value;
      // The source record completes the group, and the whole of pending_ is copied out.
      pendingRecords_ = false;
      file = pending_;
      return Step::File;
    }
  }
  // End only when the last record read closed a group.
  return pendingRecords_ ? Step::Cut : Step::End;
}

}  // namespace explore
