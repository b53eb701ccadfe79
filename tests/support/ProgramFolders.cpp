/*
 * Makes a unique folder in the system's temporary folder from the pattern, with config and run
 * folders inside, and points both XDG variables at them; the destructor removes the whole tree.
 */
#include "tests/support/ProgramFolders.h"

#include <stdlib.h>

ProgramFolders::ProgramFolders(const std::string& pattern) {
  std::string path = (std::filesystem::temp_directory_path() / pattern).string();
  // On failure root_ stays empty, so made() is false and the destructor removes nothing.
  if (!mkdtemp(path.data())) return;
  root_ = path;
  std::filesystem::create_directories(root_ / "config");
  std::filesystem::create_directories(root_ / "run");
  // owner_all gives the run folder mode 0700.
  std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
  setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
}

ProgramFolders::~ProgramFolders() {
  std::error_code ignored;
  if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
}
