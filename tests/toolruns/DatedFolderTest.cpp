// The dated folder a run writes into: made the user's alone, whatever the
// process's mask, and refused where the name or the folder is not what it
// must be.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ScratchFolder.h"
#include "toolruns/DatedFolder.h"

namespace fs = std::filesystem;

namespace {

// Sets the process's mask for the life of the object.
class Mask {
 public:
  // umask returns the previous mask, which is kept so the destructor can restore it.
  explicit Mask(mode_t mask) : old_(::umask(mask)) {}
  ~Mask() { ::umask(old_); }

 private:
  mode_t old_;
};

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  // lstat does not follow links, so a link reports as a link; the 0 returned on failure makes
  // S_ISDIR false.
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode;
}

}  // namespace

TEST(DatedFolder, IsTheUsersAloneWhateverTheMask) {
  // The masks run from none to 0277. 0277 even removes the owner's write bit: mkdir with 0777
  // under it would give 0500, yet the folder must still come out 0700.
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}, mode_t{0277}}) {
    SCOPED_TRACE(mask);
    const ScratchFolder scratch;
    toolruns::MadeFolder made;
    {
      const Mask masked(mask);
      // The inner block restores the mask right after the call, so only the making of the folder
      // sees it.
      made = toolruns::MakeDatedFolder(scratch.path().string(), "Salvage 15 December 2026");
    }
    ASSERT_TRUE(made.ok()) << made.error;
    EXPECT_EQ(made.path, (scratch.path() / "Salvage 15 December 2026").string());
    const mode_t mode = modeOf(made.path);
    EXPECT_TRUE(S_ISDIR(mode));
    // Only the permission bits (07777) are compared; the type bits are masked off.
    EXPECT_EQ(mode & 07777, toolruns::kDatedFolderMode);
    EXPECT_EQ(toolruns::kDatedFolderMode, mode_t{0700});
  }
}

TEST(DatedFolder, WhatIsNotOurNewFolderIsRefused) {
  const ScratchFolder scratch;
  const fs::path chosen = scratch.path();
  fs::create_directory(chosen / "Taken");
  fs::create_directory_symlink(chosen / "Taken", chosen / "Linked");
  // Each case must fail with a message: a name that leaves the chosen folder or is empty, a chosen
  // folder that is relative or a link, or a name already taken.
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
  // Linked points at Taken, so a folder made through the link would show up as Taken/Salvage.
  EXPECT_FALSE(fs::exists(chosen / "Taken" / "Salvage")) << "made through the link";
}

// At a run's end the folders that hold no file go, and the dated folder
// with them when nothing is left; a file, and what a link leads to, stay.
TEST(DatedFolder, EmptyFoldersGoAtTheRunsEnd) {
  const ScratchFolder scratch;
  const fs::path elsewhere = scratch.path() / "elsewhere";
  fs::create_directories(elsewhere / "empty");
  // stays is what RemoveEmptyFolders should return, true when the dated folder itself is kept;
  // left lists, sorted, what should remain below it.
  const struct {
    const char* what;
    std::vector<std::string> folders, files;
    bool linked;
    bool stays;
    std::vector<std::string> left;
  } cases[] = {
      {"nothing saved", {}, {}, false, false, {}},
      {"only empty kind folders", {"BMP", "JPEG/deeper"}, {}, false, false, {}},
      {"a file saved", {"BMP", "JPEG"}, {"JPEG/File1.jpg"}, false, true, {"JPEG", "JPEG/File1.jpg"}},
      {"a link to a folder", {}, {}, true, true, {"link"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dated = scratch.path() / c.what;
    fs::create_directory(dated);
    for (const std::string& folder : c.folders) fs::create_directories(dated / folder);
    for (const std::string& file : c.files) std::ofstream(dated / file) << "x";
    // elsewhere/empty lies outside the dated folder and can be reached only through the link.
    if (c.linked) fs::create_directory_symlink(elsewhere, dated / "link");
    EXPECT_EQ(toolruns::RemoveEmptyFolders(dated.string()), c.stays);
    std::vector<std::string> left;
    // When the dated folder was removed, left stays empty, which matches the cases whose left is
    // {}.
    if (fs::exists(dated))
      for (const auto& entry : fs::recursive_directory_iterator(dated))
        left.push_back(entry.path().lexically_relative(dated).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left);
  }
  // Had the link been followed, elsewhere/empty, an empty folder, would have been removed.
  EXPECT_TRUE(fs::exists(elsewhere / "empty")) << "a link is not followed";
}
