#include "tests/support/WholeFile.h"

#include <algorithm>
#include <fstream>
#include <vector>

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes;
  // A block on the stack: most files the tests read are small, and a fresh
  // zero-filled megabyte for each of them cost the sanitized tests seconds in
  // page faults.
  char block[64 * 1024];
  while (in.read(block, sizeof block) || in.gcount() > 0)
    bytes.append(block, static_cast<size_t>(in.gcount()));
  return bytes;
}

std::map<std::string, std::string> FilesByPath(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(folder).string()] = ReadWholeFile(entry.path());
  return files;
}

std::string FolderText(const std::filesystem::path& folder, const std::string& suffix) {
  std::vector<std::filesystem::path> files;
  std::error_code unreadable;
  for (const auto& entry : std::filesystem::directory_iterator(folder, unreadable)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::string text;
  for (const auto& file : files) text += file.filename().string() + "\n" + ReadWholeFile(file);
  return text;
}
