// Text files written and read line by line. Texts are bytes, written as they
// are; a written line ends with a line feed, and a read line may end with a
// line feed, a carriage return or both.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "framework/FileHandle.h"

namespace fw {

class TextOutputStream {
 public:
  // Creates the file, emptying an existing one; nullptr when it cannot.
  static std::unique_ptr<TextOutputStream> Create(const std::filesystem::path& path);
  // Opens the file for adding at its end, creating it when missing.
  static std::unique_ptr<TextOutputStream> Append(const std::filesystem::path& path);
  explicit TextOutputStream(FileHandle file) : file_(std::move(file)) {}

  void Write(std::string_view text);
  void WriteLine(std::string_view text);
  // Flushes and closes; false when the text could not all be written.
  bool Close();
  bool Failed() const { return failed_; }

 private:
  FileHandle file_;
  bool failed_ = false;
};

class TextInputStream {
 public:
  static std::unique_ptr<TextInputStream> Open(const std::filesystem::path& path);
  explicit TextInputStream(FileHandle file) : file_(std::move(file)) {}

  // The next line without its ending; "" at the end of the file.
  std::string ReadLine();
  // Everything not read yet.
  std::string ReadAll();
  bool EndOfFile();
  void Close() { file_.reset(); }

 private:
  FileHandle file_;
};

}  // namespace fw
