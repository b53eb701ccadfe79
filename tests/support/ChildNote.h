// A note from a death test's child to its parent. The child runs the test's
// body again from its start, in a fresh process: the parent makes the note's
// folder and passes the note's path on in the environment, where the child
// finds it.
#pragma once

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

class ChildNote {
 public:
  explicit ChildNote(const std::string& name) {
    if (!std::getenv(kVariable)) {
      folder_.emplace();
      setenv(kVariable, (folder_->path().toStdString() + "/" + name).c_str(), 1);
    }
    path_ = std::getenv(kVariable);
  }
  ~ChildNote() {
    if (folder_) unsetenv(kVariable);
  }
  ChildNote(const ChildNote&) = delete;
  ChildNote& operator=(const ChildNote&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  static constexpr const char* kVariable = "TOVRIN_TEST_NOTE";
  std::optional<QTemporaryDir> folder_;  // the parent's only
  std::filesystem::path path_;
};
