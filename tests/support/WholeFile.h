// Reading a file the tests check, whole.
#pragma once

#include <filesystem>
#include <map>
#include <string>

// The file's bytes, read in large blocks up to its end (so files under /proc,
// whose size reads as 0, come whole too); empty when it cannot be opened.
std::string ReadWholeFile(const std::filesystem::path& file);

// Every regular file below `folder`, by its path in it ("JPEG/File1.jpg").
std::map<std::string, std::string> FilesByPath(const std::filesystem::path& folder);

// The name and text of every file of `folder` whose name ends with `suffix`,
// in name order: what a fixture built from that folder's scripts depends on,
// so that a fixture kept between runs is built again when any of them changes.
std::string FolderText(const std::filesystem::path& folder, const std::string& suffix);
