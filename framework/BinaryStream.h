// A file read and written as bytes and as fixed-size integers, big-endian
// unless LittleEndian is set. Reading past the end yields what is there (a
// number then reads as 0) and sets no error; failures of the file system are
// kept as LastErrorCode (an errno value, 0 when none).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "framework/FileHandle.h"

namespace fw {

class BinaryStream {
 public:
  // Creates the file (emptying an existing one) for reading and writing.
  static std::unique_ptr<BinaryStream> Create(const std::filesystem::path& path);
  // Opens an existing file, for reading only unless `writable`.
  static std::unique_ptr<BinaryStream> Open(const std::filesystem::path& path,
                                            bool writable = false);
  // Opens for writing at the end, creating the file when it is missing.
  static std::unique_ptr<BinaryStream> Append(const std::filesystem::path& path);

  explicit BinaryStream(FileHandle file) : file_(std::move(file)) {}

  bool LittleEndian = false;

  std::string Read(std::size_t count);
  std::uint8_t ReadUInt8() { return static_cast<std::uint8_t>(readNumber(1)); }
  std::uint16_t ReadUInt16() { return static_cast<std::uint16_t>(readNumber(2)); }
  std::uint32_t ReadUInt32() { return static_cast<std::uint32_t>(readNumber(4)); }
  std::uint64_t ReadUInt64() { return readNumber(8); }
  std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
  std::int64_t ReadInt64() { return static_cast<std::int64_t>(ReadUInt64()); }

  void Write(std::string_view bytes);
  void WriteUInt8(std::uint8_t value) { writeNumber(value, 1); }
  void WriteUInt16(std::uint16_t value) { writeNumber(value, 2); }
  void WriteUInt32(std::uint32_t value) { writeNumber(value, 4); }
  void WriteUInt64(std::uint64_t value) { writeNumber(value, 8); }
  void WriteInt32(std::int32_t value) { writeNumber(static_cast<std::uint32_t>(value), 4); }
  void WriteInt64(std::int64_t value) { writeNumber(static_cast<std::uint64_t>(value), 8); }

  std::uint64_t Position() const;
  void SetPosition(std::uint64_t position);
  std::uint64_t Length();
  // Cuts the file to `length` bytes, or extends it with zeros.
  void SetLength(std::uint64_t length);
  bool EndOfFile();

  // Writes what is buffered; false (and LastErrorCode set) when that fails.
  bool Flush();
  // Flushes and closes; later calls do nothing.
  void Close();
  int LastErrorCode() const { return lastError_; }

 private:
  enum class Direction { None, Reading, Writing };

  void turnTo(Direction direction);
  std::uint64_t readNumber(int size);
  void writeNumber(std::uint64_t value, int size);
  void noteError();

  FileHandle file_;
  Direction direction_ = Direction::None;
  int lastError_ = 0;
};

}  // namespace fw
