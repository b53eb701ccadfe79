// What a run left in an output folder, compared with what the card held:
// every file below the folder by content, so that a file counts as recovered
// only when some file there holds exactly its bytes, whatever its name.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace endtoend {

// Every regular file below `folder`: its path inside the folder and its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder);

// The names of the `originals` (name to bytes) of which no file below
// `folder` is a byte-exact copy.
std::vector<std::string> MissingFrom(const std::string& folder,
                                     const std::map<std::string, std::string>& originals);

// The paths (inside `folder`) of the files below it that are no byte-exact
// copy of any of the `originals`.
std::vector<std::string> UnknownIn(const std::string& folder,
                                   const std::map<std::string, std::string>& originals);

// The contents of `files` (name to bytes), each as often as it occurs,
// leaving the file named `leftOut` out.
std::multiset<std::string> ContentsOf(const std::map<std::string, std::string>& files,
                                      const std::string& leftOut = "");

// The one folder directly inside `folder`; empty when there is none or more.
std::string OnlyFolderIn(const std::string& folder);

}  // namespace endtoend
