/*
 * Tests for fw::FolderItem on a temporary folder. Name, path and parent come from the path alone,
 * even for items that do not exist. Creating, deleting, renaming and moving report failure by
 * returning false, with LastError giving a std::errc.
 */
#include "framework/FolderItem.h"

#include <fstream>

#include "TempFolder.h"

using fw::FolderItem;

class FolderItemTest : public TempFolder {};

TEST_F(FolderItemTest, NamesPathsAndParents) {
  // The item is never created, so these checks use the path alone.
  const FolderItem item(folder / "a b" / "c.txt");
  EXPECT_EQ(item.Name(), "c.txt");
  EXPECT_EQ(item.POSIXPath(), (folder / "a b" / "c.txt").string());
  EXPECT_EQ(item.Parent()->Name(), "a b");
  EXPECT_EQ(FolderItem("/tmp/x/").Name(), "x");  // a trailing slash names the same item
  EXPECT_EQ(FolderItem("/tmp/x/").Child("y").POSIXPath(), "/tmp/x/y");
  // The root has no parent, so Parent returns an empty optional.
  EXPECT_FALSE(FolderItem("/").Parent().has_value());
  EXPECT_EQ(FolderItem("/tmp").Parent()->POSIXPath(), "/");
  // A missing item reports length 0 and no modification date, not an error.
  EXPECT_FALSE(item.Exists());
  EXPECT_EQ(item.Length(), 0u);
  EXPECT_FALSE(item.ModificationDate().has_value());
}

TEST_F(FolderItemTest, CreateFolderFileSizesAndDates) {
  FolderItem sub(folder / "sub");
  ASSERT_TRUE(sub.CreateAsFolder());
  EXPECT_TRUE(sub.Exists());
  EXPECT_TRUE(sub.Directory());
  // A second create on the same path fails and records file_exists.
  EXPECT_FALSE(sub.CreateAsFolder());  // already there
  EXPECT_EQ(sub.LastError(), std::errc::file_exists);

  const FolderItem file = sub.Child("data.bin");
  std::ofstream(file.Path()) << "12345";
  EXPECT_TRUE(file.Exists());
  EXPECT_FALSE(file.Directory());
  EXPECT_EQ(file.Length(), 5u);
  const auto modified = file.ModificationDate();
  ASSERT_TRUE(modified.has_value());
  // An hour either way allows for clock and file system time differences.
  EXPECT_LT(std::chrono::abs(std::chrono::system_clock::now() - *modified), std::chrono::hours(1));
  // Not every file system reports a creation date, so it is checked only when present, allowing
  // one second after the modification.
  if (const auto created = file.CreationDate()) {
    EXPECT_LE(*created, *modified + std::chrono::seconds(1));
  }
}

TEST_F(FolderItemTest, DeleteRemovesFilesAndOnlyEmptyFolders) {
  FolderItem sub(folder / "sub");
  ASSERT_TRUE(sub.CreateAsFolder());
  FolderItem file = sub.Child("f");
  std::ofstream(file.Path()) << "x";
  // A folder that still holds a file is not deleted, and the file stays.
  EXPECT_FALSE(sub.Delete());
  EXPECT_TRUE(file.Exists());
  EXPECT_TRUE(file.Delete());
  EXPECT_TRUE(sub.Delete());
  EXPECT_FALSE(sub.Exists());
  // Deleting an item that is already gone fails with no_such_file_or_directory.
  EXPECT_FALSE(sub.Delete());
  EXPECT_EQ(sub.LastError(), std::errc::no_such_file_or_directory);
}

TEST_F(FolderItemTest, RenameAndMoveNeverReplaceAnExistingItem) {
  FolderItem file(folder / "old.txt");
  std::ofstream(file.Path()) << "mine";
  std::ofstream(folder / "taken.txt") << "theirs";

  // Renaming onto an existing name fails and leaves both files and the item's own name unchanged.
  EXPECT_FALSE(file.Rename("taken.txt"));
  EXPECT_EQ(file.Name(), "old.txt");
  std::ifstream taken(folder / "taken.txt");
  std::string kept;
  taken >> kept;
  EXPECT_EQ(kept, "theirs");
  // Names with a slash, or "..", would leave the folder and are refused.
  EXPECT_FALSE(file.Rename("a/b"));
  EXPECT_FALSE(file.Rename(".."));

  ASSERT_TRUE(file.Rename("new.txt"));
  EXPECT_EQ(file.POSIXPath(), (folder / "new.txt").string());
  EXPECT_TRUE(file.Exists());
  EXPECT_FALSE(FolderItem(folder / "old.txt").Exists());

  FolderItem target(folder / "into");
  ASSERT_TRUE(target.CreateAsFolder());
  // Moving onto an existing folder puts the item inside it under its own name.
  ASSERT_TRUE(file.MoveTo(target));  // into the folder, same name
  EXPECT_EQ(file.POSIXPath(), (folder / "into" / "new.txt").string());
  // Moving onto a path that does not exist renames the item to it. Length 4, from "mine", shows
  // the contents came along.
  ASSERT_TRUE(file.MoveTo(FolderItem(folder / "back.txt")));  // to a new path
  EXPECT_EQ(file.Length(), 4u);
}
