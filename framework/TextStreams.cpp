/*
 * Wraps a FileHandle for byte-exact text output and line-by-line input; any write failure sets a
 * flag that stays set and that Close reports.
 */
#include "framework/TextStreams.h"

namespace fw {

std::unique_ptr<TextOutputStream> TextOutputStream::Create(const std::filesystem::path& path) {
  return openStream<TextOutputStream>(path, "wb");
}

std::unique_ptr<TextOutputStream> TextOutputStream::Append(const std::filesystem::path& path) {
  return openStream<TextOutputStream>(path, "ab");
}

void TextOutputStream::Write(std::string_view text) {
  // Once set, failed_ stays set, and writes after Close also set it because the file is gone.
  if (!file_ || std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size())
    failed_ = true;
}

void TextOutputStream::WriteLine(std::string_view text) {
  Write(text);
  Write("\n");
}

bool TextOutputStream::Close() {
  if (file_ && std::fclose(file_.release()) != 0) failed_ = true;
  return !failed_;
}

std::unique_ptr<TextInputStream> TextInputStream::Open(const std::filesystem::path& path) {
  return openStream<TextInputStream>(path, "rb");
}

std::string TextInputStream::ReadLine() {
  std::string line;
  if (!file_) return line;
  for (int c; (c = std::fgetc(file_.get())) != EOF;) {
    if (c == '\n') break;
    if (c == '\r') {
      const int next = std::fgetc(file_.get());
      // A CR followed by LF is one ending, so "a\r\nb" reads as "a" then "b"; any other byte after
      // a CR is pushed back for the next read.
      if (next != '\n' && next != EOF) std::ungetc(next, file_.get());
      break;
    }
    line += static_cast<char>(c);
  }
  // An empty line and the end of the file both give "", so callers tell them apart with EndOfFile.
  return line;
}

std::string TextInputStream::ReadAll() {
  std::string text;
  if (!file_) return text;
  char chunk[65536];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file_.get())) > 0;)
    text.append(chunk, got);
  return text;
}

bool TextInputStream::EndOfFile() {
  if (!file_) return true;
  const int c = std::fgetc(file_.get());
  if (c == EOF) return true;
  std::ungetc(c, file_.get());
  return false;
}

}  // namespace fw
