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
#include <memory>
#include <set>

#include "platform/BlockDevices.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"
#include "tests/endtoend/Cards.h"
#include "tests/endtoend/RecoveredFiles.h"
#include "tests/endtoend/UserSession.h"

namespace fs = std::filesystem;
using namespace endtoend;

namespace {

// The titles and places a user sees. Places are inside the main window,
// whose controls sit at fixed places below its menu bar.
const std::string kMainWindow = "^Tovrin 7$";
const std::string kPasswordWindow = "^Authenticate$";
constexpr int kMenuBar = 19;
struct Place {
  int x, y;
};
constexpr Place kModeRadio[3] = {
    {520, 155 + kMenuBar + 10}, {520, 315 + kMenuBar + 10}, {520, 476 + kMenuBar + 10}};
constexpr Place kActionButton = {750, 520 + kMenuBar + 15};
// The main window's right side, where the pages turn and the lists fill (the
// slide on the left changes at every paint, the busy bar below while it searches).
constexpr VirtualDesktop::Area kPages = {360, kMenuBar, 530, 560};
// A dialog as a whole.
constexpr VirtualDesktop::Area kDialog = {0, 0, 300, 200};
// The quick-recovery window ("Undelete" or "Salvage"): its Start button, and
// the part that shows the device and the kinds of files.
constexpr Place kStartButton = {255, 348 + kMenuBar};
constexpr VirtualDesktop::Area kWorkWindow = {0, kMenuBar, 510, 406};
// The work windows of Recover and Salvage, and the names of their run folders.
const char* const kWorkWindowTitles[2] = {"Undelete", "Salvage"};
const std::string kFolderDialog = "^Please select an output folder";
const std::string kRenamerWindow = "^Corvatch$";
// How long a scan of the card may take before the test gives up on it.
constexpr auto kRunLimit = std::chrono::minutes(5);
// The renamer's list of what it renamed, written into the folder it renamed.
const std::string kRenameLog = "Renamed files.txt";

// The card's row in the Salvage list starts so: the list writes a disk image
// as its title, its size and its device name.
std::string salvageRowOf(const std::string& loopDevice) {
  const auto disk = platform::FindByKernelName(platform::SystemPaths::FromEnvironment(),
                                               fs::path(loopDevice).filename().string());
  if (!disk) return "";
  return gVarnholtLanguageStrings::kCaption_DiskImage() + " " +
         gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(disk->sizeBytes)) + " /dev/" +
         disk->bsdName + " ";
}

// The contents of the files, each as often as it occurs, leaving one name out.
std::multiset<std::string> contentsOf(const std::map<std::string, std::string>& files,
                                      const std::string& leftOut = "") {
  std::multiset<std::string> contents;
  for (const auto& [name, bytes] : files)
    if (name != leftOut) contents.insert(bytes);
  return contents;
}

// The samples the card held, live and deleted.
std::map<std::string, std::string> everyFileOf(const Cards& cards) {
  std::map<std::string, std::string> all = cards.cardLive;
  all.insert(cards.cardDeleted.begin(), cards.cardDeleted.end());
  return all;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string whyNot = UserSession::WhyNot();
    if (!whyNot.empty()) GTEST_SKIP() << whyNot;
  }

  // The session of this test: its pictures go to screenshots/<test>/.
  void begin() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    session_ = std::make_unique<UserSession>(std::string(TOVRIN_BINARY_DIR) +
                                             "/tests/endtoend/screenshots/" + test->name());
  }

  void TearDown() override {
    if (!session_) return;
    if (HasFailure()) desktop().screenshot("at-the-failure");
    if (HasFailure()) std::cerr << "The program's output:\n" << session_->programOutput() << "\n";
    session_.reset();
  }

  VirtualDesktop& desktop() { return session_->desktop(); }

  // Starts the program and answers its password window with the account's
  // password; the main window is then open, its device lists filled.
  std::string startAndSignIn() {
    session_->startProgram();
    const std::string password = desktop().waitForWindow(kPasswordWindow);
    EXPECT_FALSE(password.empty()) << "the password window did not open";
    if (password.empty()) return "";
    desktop().waitUntilStill(password, kDialog);
    desktop().screenshot("password-window");
    desktop().focus(password);
    desktop().type(session_->account().password());
    desktop().key("Return");
    EXPECT_TRUE(desktop().waitUntilGone(kPasswordWindow)) << "the password was not taken";
    const std::string main = desktop().waitForWindow(kMainWindow);
    EXPECT_FALSE(main.empty()) << "the main window did not open";
    if (!main.empty()) {
      EXPECT_TRUE(desktop().waitUntilStill(main, kPages)) << "the main window never settles";
    }
    desktop().screenshot("main-window");
    return main;
  }

  // Chooses a mode (0 Recover, 1 Salvage, 2 Expert) and picks the device whose
  // row starts with `deviceText`, by typing it into the list as a user can.
  void chooseModeAndDevice(const std::string& main, int mode, const std::string& deviceText) {
    desktop().focus(main);
    // The modes are off while the program looks for devices: the click is
    // repeated (harmless on the mode page) until the page turns.
    const auto clickMode = [&] { desktop().click(main, kModeRadio[mode].x, kModeRadio[mode].y); };
    ASSERT_TRUE(waitFor(
        [&] { return desktop().changesAfter(main, kPages, clickMode, std::chrono::seconds(2)); },
        std::chrono::seconds(60)))
        << "the mode's page did not open";
    desktop().waitUntilStill(main, kPages);
    ASSERT_TRUE(desktop().changesAfter(main, kPages, [&] { desktop().type(deviceText); }))
        << "no row starts " << deviceText;
    desktop().waitUntilStill(main, kPages);
    desktop().screenshot("device-chosen");
  }

  // Chooses the mode and the device and presses the page's action button;
  // the work window titled `title` opens and settles. Its id.
  std::string openWorkWindow(const std::string& main, int mode, const std::string& deviceText,
                             const std::string& title) {
    chooseModeAndDevice(main, mode, deviceText);
    std::string window;
    for (int attempt = 0; attempt < 3 && window.empty(); ++attempt) {
      if (attempt > 0) {
        // The list was refilled (another device came or went) while the name
        // was typed, and nothing is chosen: the name is typed again.
        desktop().focus(main);
        desktop().type(deviceText);
        desktop().waitUntilStill(main, kPages);
      }
      desktop().click(main, kActionButton.x, kActionButton.y);
      window = desktop().waitForWindow("^" + title + "$", std::chrono::seconds(10));
    }
    return settled(window, "the " + title + " window did not open", kWorkWindow, "work-window");
  }

  // A window that was to open, once it has settled, and its picture; empty
  // (and a failure saying `missing`) when it did not open.
  std::string settled(const std::string& window, const std::string& missing,
                      VirtualDesktop::Area area, const std::string& picture) {
    EXPECT_FALSE(window.empty()) << missing;
    if (window.empty()) return "";
    desktop().waitUntilStill(window, area);
    desktop().screenshot(picture);
    return window;
  }

  // Presses Start and names `folder` in the folder dialog, typed into its
  // name field as a user can; the run then starts.
  void startRunInto(const std::string& window, const std::string& folder) {
    desktop().focus(window);
    desktop().click(window, kStartButton.x, kStartButton.y);
    const std::string dialog = desktop().waitForWindow(kFolderDialog);
    ASSERT_FALSE(dialog.empty()) << "Start asked for no output folder";
    desktop().waitUntilStill(dialog, kDialog);
    desktop().focus(dialog);
    desktop().type(folder);
    desktop().screenshot("output-folder");
    // The name field's completion list may take the first Return.
    ASSERT_TRUE(waitFor(
        [&] {
          if (!desktop().hasWindow(kFolderDialog)) return true;
          desktop().focus(dialog);
          desktop().key("Return");
          return desktop().waitUntilGone(kFolderDialog, std::chrono::seconds(2));
        },
        std::chrono::seconds(15)))
        << "the folder dialog did not take " << folder;
  }

  // Waits for the question at the end of the run (the files saved, and
  // whether to rename them); its id.
  std::string waitForTheRunsEnd(const std::string& main) {
    return settled(desktop().waitForWindow(kMainWindow, kRunLimit, main), "the run did not end",
                   kDialog, "run-ended");
  }

  // Answers a question with a key: "Return" for its default button, "Escape"
  // for Cancel.
  void answer(const std::string& question, const std::string& key) {
    desktop().focus(question);
    desktop().key(key);
    EXPECT_TRUE(desktop().waitUntilHidden(question, std::chrono::seconds(10)))
        << "the question stayed open";
  }

  // What a run of a quick-recovery mode left: the main window, the question
  // at its end and the run's own folder.
  struct Run {
    std::string main, question, folder;
  };

  // Inserts the card, signs in and runs a quick-recovery mode (0 Recover, 1
  // Salvage) on it into a new folder `output` on the output disk, up to the
  // run's last question.
  Run recoverTheCard(int mode, const std::string& output) {
    const std::string name = "TovrinCard" + std::to_string(getpid());
    const std::string loop = session_->insertCard(TheCards().card, name);
    // Recover lists the card's volume by its name, Salvage the disk by its device.
    const std::string row = mode == 0 ? name : salvageRowOf(loop);
    EXPECT_FALSE(row.empty()) << "the card has no device name";
    Run run;
    run.main = startAndSignIn();
    if (row.empty() || run.main.empty()) return run;
    const std::string window = openWorkWindow(run.main, mode, row, kWorkWindowTitles[mode]);
    if (window.empty()) return run;
    const std::string folder = session_->outputFolder(output);
    startRunInto(window, folder);
    run.question = waitForTheRunsEnd(run.main);
    run.folder = OnlyFolderIn(folder);
    EXPECT_FALSE(run.folder.empty()) << "the run made no folder of its own in " << folder;
    EXPECT_TRUE(fs::path(run.folder)
                    .filename()
                    .string()
                    .starts_with(std::string(kWorkWindowTitles[mode]) + " "))
        << run.folder;
    return run;
  }

  // Quits through the menu's key and its question; no tool of the program
  // may still run then, and the card holds the bytes it held.
  void quitAndCheck(const std::string& main) {
    desktop().focus(main);
    desktop().key("ctrl+q");
    const std::string question =
        desktop().waitForWindow(kMainWindow, std::chrono::seconds(10), main);
    EXPECT_FALSE(question.empty()) << "the program did not ask whether to quit";
    desktop().waitUntilStill(question, kDialog);
    desktop().screenshot("quit-question");
    desktop().focus(question);
    desktop().key("Return");
    EXPECT_TRUE(session_->programEnded(std::chrono::seconds(30))) << "the program did not quit";
    std::string left;
    waitFor([&] { return (left = ProcessesOfAccount(session_->account().name())).empty(); },
            std::chrono::seconds(10));
    EXPECT_EQ(left, "") << "processes left after the program quit";
    EXPECT_EQ(session_->cardHashNow(), session_->cardHashAtStart()) << "the card was written to";
  }

  std::unique_ptr<UserSession> session_;
};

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
  // No renaming: the program shows the folder instead, and the window closes.
  answer(run.question, "Escape");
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
  answer(run.question, "Escape");
  EXPECT_TRUE(desktop().waitUntilGone("^Salvage$")) << "the Salvage window stayed open";
  ASSERT_FALSE(run.folder.empty());
  EXPECT_EQ(MissingFrom(run.folder, everyFileOf(TheCards())), std::vector<std::string>{})
      << "files of the card not salvaged byte-exact into " << run.folder;
  quitAndCheck(run.main);
}

TEST_F(EndToEnd, ExpertScansPreviewsSalvagesSavesAndImports) {
  GTEST_SKIP()
      << "the explore window and its scan, preview, salvage and archive jobs are not built yet";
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
  EXPECT_EQ(contentsOf(renamed, kRenameLog), contentsOf(salvaged))
      << "the renamer lost or changed files";
  size_t newNames = 0;
  for (const auto& [name, bytes] : renamed)
    if (name != kRenameLog && !salvaged.count(name)) ++newNames;
  EXPECT_GT(newNames, 0u) << "no file was given a name from its content";
  EXPECT_EQ(MissingFrom(run.folder, everyFileOf(TheCards())), std::vector<std::string>{});
  quitAndCheck(run.main);
}
