/*
 * Compares an output folder with a map of original files by content alone. FilesBelow reads each
 * regular file below the folder, keyed by its path relative to the folder. The other functions
 * build a set of bytes from one side and look up the other side in it, so file names never decide
 * the outcome.
 */
#include "tests/endtoend/RecoveredFiles.h"

#include <filesystem>
#include <set>

#include "tests/endtoend/Cards.h"
#include "tests/support/WholeFile.h"

namespace fs = std::filesystem;

namespace endtoend {

std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = ReadWholeFile(entry.path());
  return files;
}

std::vector<std::string> MissingFrom(const std::string& folder,
                                     const std::map<std::string, std::string>& originals) {
  std::set<std::string> contents;
  // A set, so several copies of one original count once; the folder's paths are dropped because
  // only bytes decide.
  for (auto& [path, bytes] : FilesBelow(folder)) contents.insert(std::move(bytes));
  std::vector<std::string> missing;
  for (const auto& [name, bytes] : originals)
    if (!contents.count(bytes)) missing.push_back(name);
  return missing;
}

std::vector<std::string> UnknownIn(const std::string& folder,
                                   const std::map<std::string, std::string>& originals) {
  std::set<std::string> contents;
  for (const auto& [name, bytes] : originals) contents.insert(bytes);
  std::vector<std::string> unknown;
  for (const auto& [path, bytes] : FilesBelow(folder))
    if (!contents.count(bytes)) unknown.push_back(path);
  return unknown;
}

std::multiset<std::string> ContentsOf(const std::map<std::string, std::string>& files,
                                      const std::string& leftOut) {
  std::multiset<std::string> contents;
  for (const auto& [name, bytes] : files)
    if (name != leftOut) contents.insert(bytes);
  return contents;
}

std::string OnlyFolderIn(const std::string& folder) {
  std::string only;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Returns empty as soon as an entry is not a folder or a second folder appears; an empty
    // folder ends the loop with only still empty.
    if (!entry.is_directory() || !only.empty()) return "";
    only = entry.path().string();
  }
  return only;
}

}  // namespace endtoend
