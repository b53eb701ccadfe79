/*
 * Wraps a FILE handle opened by openStream with fopen-style modes. Reads and writes go through
 * stdio, while Length and SetLength flush first and then use the descriptor, through fstat and
 * ftruncate. Every failure stores errno in lastError_ instead of throwing, and each operation on a
 * closed stream does nothing or gives an empty or zero result.
 */
#include "framework/BinaryStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace fw {

std::unique_ptr<BinaryStream> BinaryStream::Create(const std::filesystem::path& path) {
  return openStream<BinaryStream>(path, "w+b");
}

std::unique_ptr<BinaryStream> BinaryStream::Open(const std::filesystem::path& path, bool writable) {
  return openStream<BinaryStream>(path, writable ? "r+b" : "rb");
}

std::unique_ptr<BinaryStream> BinaryStream::Append(const std::filesystem::path& path) {
  auto stream = openStream<BinaryStream>(path, "ab");
  // Writes in "ab" mode always land at the end; the seek also makes Position report the end right
  // away.
  if (stream) stream->SetPosition(stream->Length());
  return stream;
}

// EIO keeps LastErrorCode nonzero after a failure that left errno at 0.
void BinaryStream::noteError() { lastError_ = errno ? errno : EIO; }

// The C library wants a seek between reading and writing.
void BinaryStream::turnTo(Direction direction) {
  // A seek of 0 from the current place switches direction without moving; SetPosition resets
  // direction_ to None because its own seek does the same.
  if (direction_ != Direction::None && direction_ != direction) fseeko(file_.get(), 0, SEEK_CUR);
  direction_ = direction;
}

std::string BinaryStream::Read(std::size_t count) {
  if (!file_) return {};
  turnTo(Direction::Reading);
  std::string bytes(count, '\0');
  const std::size_t got = std::fread(bytes.data(), 1, count, file_.get());
  // A short read at the end of the file sets no error; only ferror marks a failure, and clearerr
  // lets later reads try again.
  if (got < count && std::ferror(file_.get())) {
    noteError();
    std::clearerr(file_.get());
  }
  bytes.resize(got);
  return bytes;
}

std::uint64_t BinaryStream::readNumber(int size) {
  const std::string bytes = Read(static_cast<std::size_t>(size));
  // A number cut short by the end of the file reads as 0.
  if (bytes.size() != static_cast<std::size_t>(size)) return 0;
  std::uint64_t value = 0;
  // Big-endian takes the bytes in order, little-endian from last to first: bytes 01 02 give 0x0102
  // or 0x0201.
  for (int i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(
        bytes[static_cast<std::size_t>(LittleEndian ? size - 1 - i : i)]);
    value = (value << 8) | byte;
  }
  return value;
}

void BinaryStream::Write(std::string_view bytes) {
  if (!file_) return;
  turnTo(Direction::Writing);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) noteError();
}

void BinaryStream::writeNumber(std::uint64_t value, int size) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // The low byte goes first: 0x0102 of size 2 is written as 01 02 big-endian and as 02 01
  // little-endian.
  for (int i = 0; i < size; ++i) {
    bytes[static_cast<std::size_t>(LittleEndian ? i : size - 1 - i)] =
        static_cast<char>(value & 0xff);
    value >>= 8;
  }
  Write(bytes);
}

std::uint64_t BinaryStream::Position() const {
  if (!file_) return 0;
  const off_t position = ftello(file_.get());
  return position < 0 ? 0 : static_cast<std::uint64_t>(position);
}

void BinaryStream::SetPosition(std::uint64_t position) {
  if (!file_) return;
  if (fseeko(file_.get(), static_cast<off_t>(position), SEEK_SET) != 0) noteError();
  direction_ = Direction::None;
}

bool BinaryStream::Flush() {
  if (!file_) return false;
  if (std::fflush(file_.get()) == 0) return true;
  noteError();
  return false;
}

std::uint64_t BinaryStream::Length() {
  // Flushing first makes buffered writes count in the size that fstat reports.
  if (!Flush()) return 0;
  struct stat status {};
  if (fstat(fileno(file_.get()), &status) != 0) {
    noteError();
    return 0;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

void BinaryStream::SetLength(std::uint64_t length) {
  if (!Flush()) return;
  if (ftruncate(fileno(file_.get()), static_cast<off_t>(length)) != 0) noteError();
}

bool BinaryStream::EndOfFile() { return Position() >= Length(); }

void BinaryStream::Close() {
  if (!file_) return;
  Flush();
  // Releasing before fclose leaves file_ empty even when fclose fails, so later calls do nothing.
  if (std::fclose(file_.release()) != 0) noteError();
}

}  // namespace fw
