// The environment a shell starts with: the program's own environment (unless
// cleared), the variables its owner set, and the program-wide PATH prefix,
// which every shell the program starts puts in front of its PATH.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace fw {

class ShellEnvironment {
 public:
  // Program-wide: `folder` goes first on the PATH of every shell started from
  // now on (the latest call first). Adding a folder twice changes nothing.
  static void prependPath(const std::string& folder);
  static std::string pathPrefix();

  void Set(const std::string& name, const std::string& value);
  // Start from nothing instead of the program's own environment.
  void ClearInherited() { inherit_ = false; }

  // "NAME=value" entries, sorted by name.
  std::vector<std::string> Entries() const;
  // The variables the shell will see, by name.
  std::map<std::string, std::string> Variables() const;

 private:
  std::map<std::string, std::string> variables_;
  bool inherit_ = true;
};

}  // namespace fw
