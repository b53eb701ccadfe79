/*
 * Builds the environment a started shell gets. A folder list kept in one static vector, with no
 * duplicates, is shared by the whole program and makes the PATH prefix. Each ShellEnvironment
 * holds its own set variables and a flag for inheriting the process environment. Variables merges
 * these in a fixed order, and Entries turns the result into NAME=value strings.
 */
#include "framework/ShellEnvironment.h"

#include <unistd.h>

#include <algorithm>

namespace fw {

namespace {
std::vector<std::string>& pathFolders() {
  static std::vector<std::string> folders;
  return folders;
}
}  // namespace

void ShellEnvironment::prependPath(const std::string& folder) {
  auto& folders = pathFolders();
  // A folder already in the list keeps its old place, so calling prependPath("/a") twice leaves
  // one "/a".
  if (std::find(folders.begin(), folders.end(), folder) != folders.end()) return;
  folders.insert(folders.begin(), folder);
}

std::string ShellEnvironment::pathPrefix() {
  std::string prefix;
  for (const auto& folder : pathFolders()) {
    if (!prefix.empty()) prefix += ':';
    prefix += folder;
  }
  return prefix;
}

void ShellEnvironment::Set(const std::string& name, const std::string& value) {
  variables_[name] = value;
}

std::map<std::string, std::string> ShellEnvironment::Variables() const {
  std::map<std::string, std::string> merged;
  if (inherit_) {
    for (char** entry = environ; entry && *entry; ++entry) {
      const std::string text = *entry;
      const auto equals = text.find('=');
      if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
  }
  for (const auto& [name, value] : variables_) merged[name] = value;
  const std::string prefix = pathPrefix();
  if (!prefix.empty()) {
    auto& path = merged["PATH"];
    // Set values have already replaced inherited ones, and now the prefix goes in front: folders
    // "/a:/b" with PATH "/usr/bin" give "/a:/b:/usr/bin".
    path = path.empty() ? prefix : prefix + ":" + path;
  }
  return merged;
}

std::vector<std::string> ShellEnvironment::Entries() const {
  const std::map<std::string, std::string> variables = Variables();
  std::vector<std::string> entries;
  entries.reserve(variables.size());
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace fw
