// The result archive: the found files of a scan, saved so that the user can
// come back to the results without scanning again. The file is nothing but
// length-prefixed key/value records (gVarnholtGlobals1::Prefs_MakeLine),
// five per found file in store order: "array_extension", "array_type",
// "array_start" (8 bytes, big-endian), "array_length" (likewise) and
// "array_source". No header, count or trailer.
//
// The device the archive was made from follows the first found file, as
// records of their own kind ("archive_device_name", "archive_device_size",
// "archive_device_identity", "archive_device_known_as") that readers of the
// five keys alone skip as unknown; an archive saved before they existed has
// none, or only the first three.
//
// Reading trusts nothing: every length is checked against the bytes left and
// against sane maxima before anything is allocated, and the reader says
// whether the file ended cleanly, was cut short or is damaged. Values carry
// over from group to group as they always have: a group that lacks a record
// takes the value of the group before. The file is read in large blocks, and
// the reader comes back after every few KiB it reads, so that its caller can
// yield and hear Stop even in a long stretch of records it skips.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/UniqueFd.h"
#include "explore/ArchiveDevice.h"
#include "toolruns/ToolLines.h"

namespace explore {

using toolruns::FoundFile;

// The five records of one found file, as one piece of bytes.
std::string ArchiveRecords(const FoundFile& file);
// The records of the device the archive was made from.
std::string ArchiveDeviceRecords(const ArchiveDevice& device);

class ArchiveReader {
 public:
  // Longest key and value taken; longer ones mark the archive damaged.
  static constexpr uint32_t kMaxKeyLength = 256;
  static constexpr uint32_t kMaxValueLength = 65536;
  // Bytes read in one piece; bytes read at most between two returns of Next.
  static constexpr size_t kBlockSize = 1 << 20;
  static constexpr size_t kStepBytes = 64 << 10;

  enum class Step {
    File,     // `file` holds the next found file
    Reading,  // kStepBytes were read without completing a file: call Next again
    End,      // the archive ended after a complete group
    Cut,      // the archive ends inside a record or a group: that group is dropped
    Damaged,  // a length no archive holds: the rest is not read
  };

  // Opens only a regular file, and never waits in the open (a FIFO is refused at once).
  explicit ArchiveReader(const std::filesystem::path& file);
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // Why the file could not be opened; empty when it was. WrongKind: it is
  // no regular file (a folder, a FIFO, a device).
  std::error_code OpenError() const { return openError_; }
  bool WrongKind() const { return wrongKind_; }
  uint64_t Size() const { return size_; }
  uint64_t Position() const { return position_; }

  // Whether the file is a result archive as far as its first record shows:
  // it is empty, or it begins with one of the five keys (or with a cut piece
  // of one). Read before anything is replaced by the archive's contents.
  bool LooksLikeArchive();

  // The device records that follow the first found file; nothing for an
  // archive without them. Read before the first Next.
  std::optional<ArchiveDevice> Device();

  // Reads records up to the next found file, or to the end, or for one block.
  Step Next(FoundFile& file);

 private:
  // `count` bytes of the file at `position`, valid until the next call;
  // nullptr when the file does not hold them.
  const char* view(uint64_t position, size_t count);
  enum class Field { Ok, Cut, Damaged };
  Field readLength(uint32_t& length);
  Field readBytes(uint32_t length, uint32_t maximum, std::string_view& into);
  // One record; `skipped` when its key is not one of the archive's, else the
  // key in the archive's spelling and the value (valid until the next read).
  Field readRecord(std::string_view& key, std::string_view& value, bool& skipped);

  tovrin::UniqueFd fd_;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  std::error_code openError_;
  bool wrongKind_ = false;
  std::string block_;  // the file's bytes from blockStart_ on
  uint64_t blockStart_ = 0;
  FoundFile pending_;
  bool pendingRecords_ = false;  // records read since the last complete group
};

}  // namespace explore
