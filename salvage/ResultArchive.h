// The result archive: the found files of a scan, saved so that the user can
// come back to the results without scanning again. The file is nothing but
// length-prefixed key/value records (gVarnholtGlobals1::Prefs_MakeLine),
// five per found file in store order: "array_extension", "array_type",
// "array_start" (8 bytes, big-endian), "array_length" (likewise) and
// "array_source". No header, count or trailer.
//
// Reading trusts nothing: every length is checked against the bytes left and
// against sane maxima before anything is allocated, and the reader says
// whether the file ended cleanly, was cut short or is damaged. Values carry
// over from group to group as they always have: a group that lacks a record
// takes the value of the group before.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace salvage {

struct ArchivedFile {
  std::string extension;
  std::string type;
  uint64_t start = 0;
  uint64_t length = 0;
  std::string source;
};

// The five records of one found file, as one piece of bytes.
std::string ArchiveRecords(const ArchivedFile& file);

class ArchiveReader {
 public:
  // Longest key and value taken; longer ones mark the archive damaged.
  static constexpr uint32_t kMaxKeyLength = 256;
  static constexpr uint32_t kMaxValueLength = 65536;

  enum class Step {
    File,     // `file` holds the next found file
    End,      // the archive ended after a complete group
    Cut,      // the archive ends inside a record or a group: that group is dropped
    Damaged,  // a length no archive holds: the rest is not read
  };

  explicit ArchiveReader(const std::filesystem::path& file);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // Why the file could not be opened; empty when it was.
  std::error_code OpenError() const { return openError_; }
  uint64_t Size() const { return size_; }
  uint64_t Position() const { return position_; }

  // Whether the file is a result archive as far as its first record shows:
  // it is empty, or it begins with one of the five keys (or with a cut piece
  // of one). Read before anything is replaced by the archive's contents.
  bool LooksLikeArchive() const;

  // Reads records up to the next found file, or to the end.
  Step Next(ArchivedFile& file);

 private:
  bool readAt(uint64_t position, char* into, size_t count) const;
  enum class Field { Ok, Cut, Damaged };
  Field readLength(uint32_t& length);
  Field readBytes(uint32_t length, uint32_t maximum, std::string& into);

  int fd_ = -1;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  std::error_code openError_;
  ArchivedFile pending_;
  bool pendingRecords_ = false;  // records read since the last complete group
};

}  // namespace salvage
