// Private folders for a test program that runs the application object: its
// preferences (XDG_CONFIG_HOME) and its temporary files (XDG_RUNTIME_DIR)
// go into a new folder of the test run, removed again at the end.
#pragma once

#include <filesystem>
#include <string>

class ProgramFolders {
 public:
  // `pattern` names the folder in the system's temporary folder; it ends in "XXXXXX".
  explicit ProgramFolders(const std::string& pattern);
  ~ProgramFolders();
  ProgramFolders(const ProgramFolders&) = delete;
  ProgramFolders& operator=(const ProgramFolders&) = delete;

  // False when the folder could not be made.
  bool made() const { return !root_.empty(); }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};
