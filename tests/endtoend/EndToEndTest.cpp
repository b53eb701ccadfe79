// The program as a new user meets it: started from the bundle as an ordinary
// account on a screen of its own, driven only through its windows (titles,
// clicks at the designed places, typed text and keys), its password window
// answered for the real sudo. A memory card holding deleted files is
// inserted (mounted read-only), and each mode recovers files into a folder
// on another disk; the files are compared byte for byte with the originals.
// After the program quits no tool of it may still run, and the card holds
// the same bytes as before. A picture of each step is kept in the build tree
// (tests/endtoend/screenshots/<test>/). Skipped where not root.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "tests/endtoend/Cards.h"
#include "tests/endtoend/EndToEndFixture.h"
#include "tests/endtoend/RecoveredFiles.h"

namespace fs = std::filesystem;
using namespace endtoend;

namespace {

const std::string kRenamerWindow = "^Corvatch$";
// File > Attach Disk Image, the File menu's fifth item, inside the main
// window (its menu opens below the menu bar).
constexpr Place kAttachDiskImageItem = {60, kMenuBar + 10 + 4 * 22};
// The renamer's list of what it renamed, written into the folder it renamed.
const std::string kRenameLog = "Renamed files.txt";

}  // namespace

TEST_F(EndToEnd, ANewUserSignsInSeesTheCardAndQuitsClean) {
  begin();
  const std::string card = "TovrinCard" + std::to_string(getpid());
  session_->insertCard(TheCards().card, card);
  const std::string main = startAndSignIn();
  ASSERT_FALSE(main.empty());
  chooseModeAndDevice(main, 0, card);
  quitAndCheck(main);
}

TEST_F(EndToEnd, RecoverBringsBackTheDeletedFilesByteExact) {
  begin();
  const Run run = recoverTheCard(0, "Recovered");
  ASSERT_FALSE(run.question.empty());
  // No renaming: the program names the folder instead, and the window closes.
  declineRenaming(run.main, run.question);
  EXPECT_TRUE(desktop().waitUntilGone("^Undelete$")) << "the Undelete window stayed open";
  ASSERT_FALSE(run.folder.empty());
  EXPECT_EQ(MissingFrom(run.folder, TheCards().cardDeleted), std::vector<std::string>{})
      << "deleted files not recovered byte-exact into " << run.folder;
  quitAndCheck(run.main);
}

TEST_F(EndToEnd, SalvageBringsBackEveryFileOfTheCardByteExact) {
  begin();
  const Run run = recoverTheCard(1, "Salvaged");
  ASSERT_FALSE(run.question.empty());
  declineRenaming(run.main, run.question);
  EXPECT_TRUE(desktop().waitUntilGone("^Salvage$")) << "the Salvage window stayed open";
  ASSERT_FALSE(run.folder.empty());
  EXPECT_EQ(MissingFrom(run.folder, EveryFileOf(TheCards())), std::vector<std::string>{})
      << "files of the card not salvaged byte-exact into " << run.folder;
  quitAndCheck(run.main);
}

TEST_F(EndToEnd, TheRenamerGivesContentNamesAndLosesNothing) {
  begin();
  const Run run = recoverTheCard(1, "Salvaged");
  ASSERT_FALSE(run.question.empty());
  ASSERT_FALSE(run.folder.empty());
  // The scanner has written every file when it asks.
  const std::map<std::string, std::string> salvaged = FilesBelow(run.folder);
  answer(run.question, "Return");
  const std::string renamer = desktop().waitForWindow(kRenamerWindow);
  ASSERT_FALSE(renamer.empty()) << "the renamer did not open";
  EXPECT_TRUE(desktop().waitUntilGone("^Salvage$")) << "the Salvage window stayed open";
  EXPECT_TRUE(
      waitFor([&] { return fs::exists(run.folder + "/" + kRenameLog); }, std::chrono::seconds(60)))
      << "the renamer wrote no list of what it renamed";
  desktop().waitUntilStill(renamer, {0, 0, 520, 120});
  desktop().screenshot("renamed");
  // Its one button says Close now.
  desktop().focus(renamer);
  desktop().key("space");
  EXPECT_TRUE(desktop().waitUntilGone(kRenamerWindow)) << "the renamer did not close";

  const std::map<std::string, std::string> renamed = FilesBelow(run.folder);
  EXPECT_EQ(ContentsOf(renamed, kRenameLog), ContentsOf(salvaged))
      << "the renamer lost or changed files";
  size_t newNames = 0;
  for (const auto& [name, bytes] : renamed)
    if (name != kRenameLog && !salvaged.count(name)) ++newNames;
  EXPECT_GT(newNames, 0u) << "no file was given a name from its content";
  EXPECT_EQ(MissingFrom(run.folder, EveryFileOf(TheCards())), std::vector<std::string>{});
  quitAndCheck(run.main);
}

// File > Attach Disk Image chosen with the mouse in the main window's own
// menu bar, on a screen without a window manager, the pointer in the open
// menu: its file dialog opens.
TEST_F(EndToEnd, AttachDiskImageOpensByAMouseClickInTheFileMenu) {
  begin();
  const std::string main = startAndSignIn();
  ASSERT_FALSE(main.empty());
  desktop().click(main, kFileMenu.x, kFileMenu.y);
  desktop().screenshot("file-menu");
  desktop().click(main, kAttachDiskImageItem.x, kAttachDiskImageItem.y);
  const std::string dialog = desktop().waitForWindow(kAttachDialog, std::chrono::seconds(15));
  ASSERT_FALSE(dialog.empty()) << "a click on File > Attach Disk Image opened nothing";
  desktop().waitUntilStill(dialog, kDialog);
  desktop().screenshot("attach-dialog");
  desktop().focus(dialog);
  desktop().key("Escape");
  EXPECT_TRUE(desktop().waitUntilGone(kAttachDialog)) << "the file dialog stayed open";
  quitAndCheck(main);
}
