// The Expert mode as a user drives it: the card chosen in the main window's
// Expert list opens an explore window; a scan lists the files found by
// format; one file row chosen alone shows in the previewer; two formats
// chosen are salvaged into a folder on another disk; the results are saved,
// imported into a new explore window, and salvaged again from there. Every
// salvaged file is a byte-exact copy of a file the card held, and the
// salvage from the import brings the same files as the first.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "tests/endtoend/Cards.h"
#include "tests/endtoend/EndToEndFixture.h"
#include "tests/endtoend/RecoveredFiles.h"

namespace fs = std::filesystem;
using namespace endtoend;

namespace {

// The files by their paths inside a salvage folder, with their sizes.
std::map<std::string, size_t> sizesOf(const std::map<std::string, std::string>& files) {
  std::map<std::string, size_t> sizes;
  for (const auto& [name, bytes] : files) sizes[fs::path(name).filename().string()] = bytes.size();
  return sizes;
}

// The folders (one per format) the files below a salvage folder lie in.
std::set<std::string> formatFoldersOf(const std::map<std::string, std::string>& files) {
  std::set<std::string> folders;
  for (const auto& [name, bytes] : files) folders.insert(fs::path(name).parent_path().string());
  return folders;
}

// Opens a new explore window for the card from the main window's Expert
// page; `other` is an explore window already open. Its id.
std::string openExploreWindow(EndToEnd& flow, const std::string& main,
                              const std::string& other = "") {
  if (other.empty())
    return flow.openWorkWindow(main, 2, CardName(), ExploreWindowTitle(), kExploreWindow);
  // The Expert page is open; the card is chosen again in its list, which may
  // have been refilled meanwhile.
  std::string window;
  for (int attempt = 0; attempt < 3 && window.empty(); ++attempt) {
    flow.desktop().focus(main);
    flow.desktop().type(CardName());
    flow.desktop().waitUntilStill(main, kPages);
    flow.desktop().click(main, kActionButton.x, kActionButton.y);
    window =
        flow.desktop().waitForWindow("^" + ExploreWindowTitle() + "$", std::chrono::seconds(10), other);
  }
  return flow.settled(window, "a second explore window did not open", kExploreWindow,
                      "work-window");
}

// Chooses the first two formats of the results list (their group rows).
void chooseTwoFormats(VirtualDesktop& desktop, const std::string& explore) {
  // The previewer's window may lie over the list.
  desktop.raise(explore);
  desktop.focus(explore);
  desktop.click(explore, kFirstResultsRow.x, kFirstResultsRow.y);
  // The first format's files, shown by the preview, are folded away first.
  desktop.key("Home");
  desktop.key("Left");
  desktop.key("shift+Down");
  desktop.waitUntilStill(explore, kResults);
  desktop.screenshot("formats-chosen");
}

}  // namespace

TEST_F(EndToEnd, ExpertScansPreviewsSalvagesSavesAndImports) {
  begin();
  session_->insertCard(TheCards().card, CardName());
  const std::string main = startAndSignIn();
  ASSERT_FALSE(main.empty());
  const std::string explore = openExploreWindow(*this, main);
  ASSERT_FALSE(explore.empty());

  // The scan, up to its offer to save the results, which waits for later.
  ASSERT_TRUE(scanInExploreWindow(main, explore));

  // The first file of the first format, chosen alone, shows in the previewer.
  previewFirstFile(explore);

  // Two formats, salvaged byte-exact.
  chooseTwoFormats(desktop(), explore);
  const std::string first = salvageInto(main, explore, "Salvaged");
  ASSERT_FALSE(first.empty());
  const std::map<std::string, std::string> salvaged = FilesBelow(first);
  EXPECT_EQ(formatFoldersOf(salvaged).size(), 2u) << "not two formats salvaged into " << first;
  EXPECT_EQ(UnknownIn(first, EveryFileOf(TheCards())), std::vector<std::string>{})
      << "salvaged files that are no byte-exact copy of a file of the card";

  // The results saved, and imported into a new explore window.
  const std::string archive = session_->outputFolder("Archives") + "/Card results.dat";
  desktop().focus(explore);
  desktop().key("ctrl+s");
  ASSERT_TRUE(nameInFileDialog(kSaveDialog, archive, "save-results"));
  EXPECT_TRUE(waitFor([&] { return fs::exists(archive); }, std::chrono::seconds(30)))
      << "no archive was saved";
  desktop().waitUntilStill(explore, kExploreWindow);
  const std::string second = openExploreWindow(*this, main, explore);
  ASSERT_FALSE(second.empty());
  desktop().click(second, kImportButton.x, kImportButton.y);
  ASSERT_TRUE(nameInFileDialog(kOpenDialog, archive, "import-results"));
  const std::string imported =
      waitForQuestion(main, "the import did not end", kRunLimit, "imported");
  ASSERT_FALSE(imported.empty());
  answer(imported, "Return");

  // The same two formats, salvaged from the import: the same files.
  chooseTwoFormats(desktop(), second);
  const std::string again = salvageInto(main, second, "FromImport");
  ASSERT_FALSE(again.empty());
  const std::map<std::string, std::string> fromImport = FilesBelow(again);
  EXPECT_EQ(sizesOf(fromImport), sizesOf(salvaged));
  EXPECT_TRUE(ContentsOf(fromImport) == ContentsOf(salvaged))
      << "the salvage from the import differs from the first";
  // The previewer's window is still open: it goes with the program.
  quitAndCheck(main);
}
