// An owned C stream, opened close-on-exec so that shells started later do
// not inherit it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

namespace fw {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// `mode` as for fopen; "e" (close-on-exec) is added.
FileHandle openFile(const std::filesystem::path& path, const char* mode);

// A stream over the opened file, or nullptr when it cannot be opened.
template <class Stream>
std::unique_ptr<Stream> openStream(const std::filesystem::path& path, const char* mode) {
  FileHandle file = openFile(path, mode);
  return file ? std::make_unique<Stream>(std::move(file)) : nullptr;
}

}  // namespace fw
