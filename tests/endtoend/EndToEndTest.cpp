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
#include <memory>

#include "tests/endtoend/Cards.h"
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

// The flows that recover files wait for the main window's action buttons to
// open the work windows; until then they say so and do not run.
TEST_F(EndToEnd, RecoverBringsBackTheDeletedFilesByteExact) {
  GTEST_SKIP() << "the main window's Recover button opens no quick-recovery window yet";
}

TEST_F(EndToEnd, SalvageBringsBackEveryFileOfTheCardByteExact) {
  GTEST_SKIP() << "the main window's Salvage button opens no quick-recovery window yet";
}

TEST_F(EndToEnd, ExpertScansPreviewsSalvagesSavesAndImports) {
  GTEST_SKIP()
      << "the explore window and its scan, preview, salvage and archive jobs are not built yet";
}

TEST_F(EndToEnd, TheRenamerGivesContentNamesAndLosesNothing) {
  GTEST_SKIP() << "the renamer is offered at the end of a Salvage run, which cannot be started "
                  "from the main window yet";
}
