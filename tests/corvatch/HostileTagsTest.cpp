// Damaged files and hostile tags, run through the engine built with
// AddressSanitizer and UndefinedBehaviorSanitizer: no crash, every file kept,
// every new name one safe component with its extension.
#include "Renamer.h"
#include "SafeName.h"
#include "Samples.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <fstream>

using namespace corvatch_test;

namespace {

// content hash -> the name the file with that content has in `folder`
std::map<std::string, std::string> namesByContent(const fs::path& folder) {
  std::map<std::string, std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() == "Renamed files.txt") continue;
    const ScratchFolder one;
    fs::copy_file(entry.path(), one.path() / "f");
    names[*ContentHashes(one.path()).begin()] = entry.path().filename().string();
  }
  return names;
}

}  // namespace

TEST(CorvatchHostile, DamagedFilesAndHostileTagsGiveSafeNamesOrNone) {
  const Made& hostile = HostileSamples();
  const ScratchFolder scratch;
  for (const auto& [file, name] : hostile.expected)
    fs::copy_file(hostile.folder / file, scratch.path() / file);
  const auto before = namesByContent(scratch.path());

  std::atomic<bool> stop{false};
  const corvatch::RenameOutcome outcome = corvatch::RenameFolder(scratch.path(), stop, {});
  EXPECT_EQ(outcome.done, hostile.expected.size());
  EXPECT_TRUE(outcome.problems.empty());

  const auto after = namesByContent(scratch.path());
  ASSERT_EQ(after.size(), before.size()) << "every file is still there";
  for (const auto& [hash, oldName] : before) {
    const std::string& newName = after.at(hash);
    const std::string& expected = hostile.expected.at(oldName);
    SCOPED_TRACE(oldName + " -> " + newName);
    EXPECT_EQ(NameFault(newName), "");
    EXPECT_EQ(corvatch::SplitExtension(newName).extension,
              corvatch::SplitExtension(oldName).extension);
    if (expected != "*") {
      EXPECT_EQ(newName, expected);
    }
  }

  const corvatch::RenameOutcome again = corvatch::RenameFolder(scratch.path(), stop, {});
  EXPECT_EQ(again.renamed, 0u);
}
