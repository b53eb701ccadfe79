// The dated folder a run writes into: made the user's alone, whatever the
// process's mask, and refused where the name or the folder is not what it
// must be.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/ScratchFolder.h"
#include "toolruns/DatedFolder.h"

namespace fs = std::filesystem;

namespace {

// Sets the process's mask for the life of the object.
class Mask {
 public:
  explicit Mask(mode_t mask) : old_(::umask(mask)) {}
  ~Mask() { ::umask(old_); }

 private:
  mode_t old_;
};

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode;
}

}  // namespace

TEST(DatedFolder, IsTheUsersAloneWhateverTheMask) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}, mode_t{0277}}) {
    SCOPED_TRACE(mask);
    const ScratchFolder scratch;
    toolruns::MadeFolder made;
    {
      const Mask masked(mask);
      made = toolruns::MakeDatedFolder(scratch.path().string(), "Salvage 15 December 2026");
    }
    ASSERT_TRUE(made.ok()) << made.error;
    EXPECT_EQ(made.path, (scratch.path() / "Salvage 15 December 2026").string());
    const mode_t mode = modeOf(made.path);
    EXPECT_TRUE(S_ISDIR(mode));
    EXPECT_EQ(mode & 07777, toolruns::kDatedFolderMode);
    EXPECT_EQ(toolruns::kDatedFolderMode, mode_t{0700});
  }
}

TEST(DatedFolder, WhatIsNotOurNewFolderIsRefused) {
  const ScratchFolder scratch;
  const fs::path chosen = scratch.path();
  fs::create_directory(chosen / "Taken");
  fs::create_directory_symlink(chosen / "Taken", chosen / "Linked");
  const struct Case {
    const char* what;
    std::string chosenPath, name;
  } cases[] = {
      {"a name with a slash", chosen.string(), "a/b"},
      {"the parent", chosen.string(), ".."},
      {"an empty name", chosen.string(), ""},
      {"a relative chosen folder", "relative", "Salvage"},
      {"a chosen folder that is a link", (chosen / "Linked").string(), "Salvage"},
      {"a folder already there", chosen.string(), "Taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const toolruns::MadeFolder made = toolruns::MakeDatedFolder(c.chosenPath, c.name);
    EXPECT_FALSE(made.ok());
    EXPECT_FALSE(made.error.empty());
  }
  EXPECT_FALSE(fs::exists(chosen / "Taken" / "Salvage")) << "made through the link";
}
