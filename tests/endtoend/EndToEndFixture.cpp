/*
 * Drives the program through a user session on a virtual desktop: signing in, choosing a mode and
 * a device, opening the work window, naming folders in file dialogs, answering the program's
 * questions and checking that quitting leaves nothing behind. Each step waits for windows to
 * appear, settle or go, and records screenshots and gtest expectations. A failed step returns an
 * empty window id so the caller can stop. begin must run before any step, because every step goes
 * through session_; recoverTheCard chains the steps from inserting the card to the end of the run.
 */
#include "tests/endtoend/EndToEndFixture.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "tests/endtoend/Cards.h"
#include "tests/endtoend/RecoveredFiles.h"

namespace fs = std::filesystem;

namespace endtoend {

namespace {

// The quick-recovery window ("Undelete" or "Salvage"): its Start button, and
// the part that shows the device and the kinds of files.
constexpr Place kStartButton = {255, 348 + kMenuBar};
constexpr VirtualDesktop::Area kWorkWindow = {0, kMenuBar, 510, 406};
// The work windows of Recover and Salvage, and the names of their run folders.
const char* const kWorkWindowTitles[2] = {"Undelete", "Salvage"};
}  // namespace

// The process id keeps names apart when test processes run side by side, for example
// "TovrinCard4242".
std::string CardName() { return "TovrinCard" + std::to_string(getpid()); }

std::string ExploreWindowTitle() { return "Salvage - " + CardName(); }

void EndToEnd::SetUp() {
  const std::string whyNot = UserSession::WhyNot();
  if (!whyNot.empty()) GTEST_SKIP() << whyNot;
}

void EndToEnd::begin(const SessionAccount& account) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Screenshots go into a folder named after the current test.
  session_ = std::make_unique<UserSession>(
      std::string(TOVRIN_BINARY_DIR) + "/tests/endtoend/screenshots/" + test->name(), account);
}

void EndToEnd::TearDown() {
  // A test that skipped or failed before begin has no session and nothing to record.
  if (!session_) return;
  // The screenshot and the program's output are taken while session_ still exists; resetting it
  // comes last.
  if (HasFailure()) desktop().screenshot("at-the-failure");
  if (HasFailure()) std::cerr << "The program's output:\n" << session_->programOutput() << "\n";
  session_.reset();
}

std::string EndToEnd::startAndSignIn() {
  session_->startProgram();
  const std::string password = desktop().waitForWindow(kPasswordWindow);
  EXPECT_FALSE(password.empty()) << "the password window did not open";
  // Without a password window, nothing is typed and the empty id is returned.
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

void EndToEnd::chooseModeAndDevice(const std::string& main, int mode,
                                   const std::string& deviceText) {
  desktop().focus(main);
  // The modes are off while the program looks for devices: the click is
  // repeated (harmless on the mode page) until the page turns.
  // Expert is chosen when the window opens: its Start button turns to its page.
  const Place press = mode == 2 ? kActionButton : kModeRadio[mode];
  const auto clickMode = [&] { desktop().click(main, press.x, press.y); };
  // Each attempt clicks and then waits 2 s for the pages' area to change; the click is retried for
  // up to 60 s.
  ASSERT_TRUE(waitFor(
      [&] { return desktop().changesAfter(main, kPages, clickMode, std::chrono::seconds(2)); },
      std::chrono::seconds(60)))
      << "the mode's page did not open";
  desktop().waitUntilStill(main, kPages);
  // A list refilled while the name was typed (another device came or went)
  // chooses nothing: the name is typed again.
  const auto typeName = [&] { desktop().type(deviceText); };
  // Typing selects the row starting with deviceText. Success is a change in the pages' area,
  // retried for up to 30 s.
  ASSERT_TRUE(waitFor([&] { return desktop().changesAfter(main, kPages, typeName); },
                      std::chrono::seconds(30)))
      << "no row starts " << deviceText;
  desktop().waitUntilStill(main, kPages);
  desktop().screenshot("device-chosen");
}

std::string EndToEnd::openWorkWindow(const std::string& main, int mode,
                                     const std::string& deviceText, const std::string& title,
                                     VirtualDesktop::Area area) {
  chooseModeAndDevice(main, mode, deviceText);
  std::string window;
  // Up to three presses of the action button, each waiting 10 s. The title is matched whole, so
  // "Salvage" does not match "Salvage - TovrinCard4242".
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
  return settled(window, "the " + title + " window did not open", area, "work-window");
}

std::string EndToEnd::settled(const std::string& window, const std::string& missing,
                              VirtualDesktop::Area area, const std::string& picture) {
  EXPECT_FALSE(window.empty()) << missing;
  // An empty window has already failed the expectation above and is passed on as empty.
  if (window.empty()) return "";
  desktop().waitUntilStill(window, area);
  desktop().screenshot(picture);
  return window;
}

bool EndToEnd::nameInFileDialog(const std::string& pattern, const std::string& path,
                                const std::string& picture) {
  const std::string dialog = desktop().waitForWindow(pattern);
  EXPECT_FALSE(dialog.empty()) << "no file dialog " << pattern << " came";
  if (dialog.empty()) return false;
  desktop().waitUntilStill(dialog, kDialog);
  // The name field holds a suggested name, chosen: the typing replaces it.
  const bool typed = typeIntoField(dialog, path);
  desktop().screenshot(picture);
  EXPECT_TRUE(typed) << "the file dialog's name field does not read " << path;
  if (!typed) return false;
  // The name field's completion list may take the first Return.
  const bool taken = waitFor(
      [&] {
        if (!desktop().hasWindow(pattern)) return true;
        desktop().focus(dialog);
        desktop().key("Return");
        return desktop().waitUntilGone(pattern, std::chrono::seconds(2));
      },
      std::chrono::seconds(15));
  EXPECT_TRUE(taken) << "the file dialog did not take " << path;
  return taken;
}

bool EndToEnd::typeIntoField(const std::string& window, const std::string& text) {
  // The first attempt types over the selected suggestion, and later attempts select all first.
  // After typing, ctrl+a selects the field so that copiedText can read it back for an exact
  // comparison.
  for (int attempt = 0; attempt < 3; ++attempt) {
    desktop().focus(window);
    if (attempt > 0) desktop().key("ctrl+a");
    desktop().type(text);
    desktop().key("ctrl+a");
    if (desktop().copiedText(window) == text) return true;
  }
  return false;
}

void EndToEnd::startRunInto(const std::string& window, const std::string& folder) {
  desktop().focus(window);
  desktop().click(window, kStartButton.x, kStartButton.y);
  nameInFileDialog(kFolderDialog, folder, "output-folder");
}

std::string EndToEnd::waitForQuestion(const std::string& main, const std::string& missing,
                                      std::chrono::milliseconds limit, const std::string& picture) {
  // The question is a window with the main window's title other than main itself, settled over the
  // dialog area.
  return settled(desktop().waitForWindow(kMainWindow, limit, main), missing, kDialog, picture);
}

void EndToEnd::answer(const std::string& question, const std::string& key) {
  desktop().focus(question);
  desktop().key(key);
  // Passes only once the question is hidden within 10 s.
  EXPECT_TRUE(desktop().waitUntilHidden(question, std::chrono::seconds(10)))
      << "the question stayed open";
}

std::string EndToEnd::textOf(const std::string& question) {
  std::string text = desktop().copiedText(question);
  // Each line break becomes '\r', so "Done\nFiles" becomes "Done\rFiles".
  std::replace(text.begin(), text.end(), '\n', '\r');
  EXPECT_FALSE(text.empty()) << "nothing was copied from the question";
  return text;
}

void EndToEnd::declineRenaming(const std::string& main, const std::string& question) {
  // Escape declines renaming; the program then says where the files are, and Return closes that
  // message.
  answer(question, "Escape");
  const std::string where = waitForQuestion(main, "the program did not say where the files are",
                                            std::chrono::seconds(30), "folder-named");
  if (!where.empty()) answer(where, "Return");
}

bool EndToEnd::scanInExploreWindow(const std::string& main, const std::string& explore) {
  desktop().focus(explore);
  desktop().click(explore, kScanButton.x, kScanButton.y);
  // Two questions follow a scan: its end, confirmed with Return, then an offer to save the
  // results, declined with Escape. The method returns false when either question fails to come.
  const std::string ended = waitForQuestion(main, "the scan did not end", kRunLimit, "scan-ended");
  if (ended.empty()) return false;
  answer(ended, "Return");
  const std::string offer = waitForQuestion(main, "the scan offered no saving of its results",
                                            std::chrono::seconds(30), "save-offered");
  if (offer.empty()) return false;
  answer(offer, "Escape");
  desktop().waitUntilStill(explore, kResults);
  desktop().screenshot("scan-results");
  return true;
}

std::string EndToEnd::previewFirstFile(const std::string& explore) {
  desktop().focus(explore);
  desktop().click(explore, kFirstResultsRow.x, kFirstResultsRow.y);
  desktop().key("Home");
  desktop().key("Right");
  desktop().key("Down");
  // The previewer counts as shown once its top-left 400 by 300 area holds still.
  return settled(desktop().waitForWindow(kPreviewerWindow, std::chrono::seconds(60)),
                 "the previewer did not show the file", {0, 0, 400, 300}, "preview");
}

std::string EndToEnd::salvageInto(const std::string& main, const std::string& explore,
                                  const std::string& output) {
  const std::string folder = session_->outputFolder(output);
  desktop().focus(explore);
  desktop().click(explore, kSalvageButton.x, kSalvageButton.y);
  if (!nameInFileDialog(kFolderDialog, folder, "output-folder")) return "";
  const std::string question =
      waitForQuestion(main, "the salvage did not end", kRunLimit, "salvage-ended");
  if (question.empty()) return "";
  declineRenaming(main, question);
  // The salvage must have made exactly one folder in the output folder, and its name must begin
  // with "Salvage ".
  const std::string salvage = OnlyFolderIn(folder);
  EXPECT_FALSE(salvage.empty()) << "the salvage made no folder of its own in " << folder;
  EXPECT_TRUE(fs::path(salvage).filename().string().starts_with("Salvage ")) << salvage;
  return salvage;
}

EndToEnd::Run EndToEnd::recoverTheCard(int mode, const std::string& output) {
  const std::string name = CardName();
  session_->insertCard(TheCards().card, name);
  // Recover lists the card's volume by its name, Salvage the disk by its image file.
  const std::string row = mode == 0 ? name : fs::path(session_->cardImage()).filename().string();
  // Run is returned as far as it got: an empty main, question or folder shows where the run
  // stopped.
  Run run;
  run.main = startAndSignIn();
  if (run.main.empty()) return run;
  const std::string window =
      openWorkWindow(run.main, mode, row, kWorkWindowTitles[mode], kWorkWindow);
  if (window.empty()) return run;
  const std::string folder = session_->outputFolder(output);
  startRunInto(window, folder);
  run.question = waitForQuestion(run.main, "the run did not end", kRunLimit, "run-ended");
  run.folder = OnlyFolderIn(folder);
  EXPECT_FALSE(run.folder.empty()) << "the run made no folder of its own in " << folder;
  EXPECT_TRUE(fs::path(run.folder)
                  .filename()
                  .string()
                  .starts_with(std::string(kWorkWindowTitles[mode]) + " "))
      << run.folder;
  return run;
}

void EndToEnd::quitAndCheck(const std::string& main) {
  desktop().focus(main);
  desktop().key("ctrl+q");
  // The quit question is another window under the main title; Return accepts it.
  const std::string question = desktop().waitForWindow(kMainWindow, std::chrono::seconds(10), main);
  EXPECT_FALSE(question.empty()) << "the program did not ask whether to quit";
  desktop().waitUntilStill(question, kDialog);
  desktop().screenshot("quit-question");
  desktop().focus(question);
  desktop().key("Return");
  expectNothingLeft();
}

void EndToEnd::expectNothingLeft(const std::string& during) {
  // A program still running after 30 s fails the test and is ended, so the checks below still run.
  if (!session_->programEnded(std::chrono::seconds(30))) {
    ADD_FAILURE() << "the program did not quit " << during;
    desktop().screenshot("did-not-quit");
    session_->endProgram();
  }
  std::string left;
  // The account's processes are reread for up to 10 s; the expectation reports the last list read.
  waitFor([&] { return (left = ProcessesOfAccount(session_->account().name())).empty(); },
          std::chrono::seconds(10));
  EXPECT_EQ(left, "") << "processes left after the program quit " << during;
  // Any change to the card's hash since the session started fails the test.
  EXPECT_EQ(session_->cardHashNow(), session_->cardHashAtStart()) << "the card was written to";
}

}  // namespace endtoend
