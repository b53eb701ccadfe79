// The Recover and Salvage window signs its shell in as it opens, through the
// main window's door (PellmarUndeleteWindow::Open), so that Start runs the
// tools at once: the sign-in's own lines leave the idle shell alone, a Start
// runs on that shell (also one still signing in), sudo is asked once for the
// sign-in and once for each tool, and a window closed unused ends its shell. The
// real tools run over a FAT image through the fake sudo.
#include <gtest/gtest.h>

#include <QPointer>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "framework/Buttons.h"
#include "privileged/AuthenticatedShell.h"
#include "quickrecovery/PellmarUndeleteWindow.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"
#include "tests/privileged/Support.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WholeFile.h"
#include "tests/toolruns/WorkWindowMachine.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;
using privileged_test::FakeSudo;

namespace {

constexpr int kRunLimitMs = 120000;

class QuickRecoverySignIn : public WorkWindowMachine {
 protected:
  void TearDown() override {
    if (recovery) recovery->Close();
    WorkWindowMachine::TearDown();
  }

  // Opens the window as the main window opens it; its shell starts signing in.
  void openWindow(const std::string& title) {
    recovery = PellmarUndeleteWindow::Open(kCard, title);
    ASSERT_TRUE(recovery);
  }

  std::multiset<std::string> filesOut() const {
    std::multiset<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "out"))
      if (entry.is_regular_file()) files.insert(ReadWholeFile(entry.path()));
    return files;
  }

  privileged_test::CapturedLog log;
  QPointer<PellmarUndeleteWindow> recovery;
};

struct SignInRow {
  const char* name;
  bool recover;              // the Recover mode (block-map tool, then scanner), else Salvage
  const char* sudo;          // the fake sudo's mode
  bool startWhileSigningIn;  // Start is pressed before sudo has accepted
};

const SignInRow kSignInRows[] = {
    {"Recover, Start once signed in, sudo asking the password", true, "password", false},
    {"Salvage, Start once signed in, sudo asking the password", false, "password", false},
    {"Recover, Start while sudo is still slow to sign in", true, "slow", true},
};

void PrintTo(const SignInRow& row, std::ostream* out) { *out << row.name; }

class QuickRecoverySignInRun : public QuickRecoverySignIn,
                               public testing::WithParamInterface<SignInRow> {};

TEST_P(QuickRecoverySignInRun, TheRunGoesOnTheShellSignedInAsTheWindowOpened) {
  const SignInRow& row = GetParam();
  FakeSudo::instance().use(row.sudo);
  gVarnholtGlobals1::gRootPass = privileged_test::kRight;
  ASSERT_NO_FATAL_FAILURE(openWindow(row.recover ? L::kCaption_Undelete() : L::kCaption_Salvage()));
  gAuthenticatedShell& shell = recovery->gAuthenticatedShell1;
  ASSERT_TRUE(shell.IsRunning()) << "the shell starts as the window opens";
  const pid_t bash = shell.PID();
  if (row.startWhileSigningIn) {
    ASSERT_TRUE(runEventsUntil([] { return FakeSudo::instance().waiting(); }));
    EXPECT_TRUE(shell.SigningIn());
  } else {
    ASSERT_TRUE(runEventsUntil([&] { return shell.SignedInIdle(); }));
    // The probe's last lines come after the sign-in: they end nothing.
    ASSERT_TRUE(runEventsUntil([&] {
      return log.text().find("PROCESSEDAUTHENTICATION") != std::string::npos;
    })) << log.text();
    EXPECT_TRUE(shell.SignedInIdle());
    EXPECT_EQ(FakeSudo::instance().received(), std::vector<std::string>{privileged_test::kRight})
        << "the sign-in asked once";
  }

  seam->Queue(fw::DialogKind::SelectFolder, (folder / "out").string());
  recovery->PushButton1->click();  // the window's own Start button
  EXPECT_TRUE(recovery->executing);
  EXPECT_EQ(shell.PID(), bash) << "Start began another shell";
  // The completion asks to rename (declined by the seam), opens the folder and closes.
  ASSERT_TRUE(runEventsUntil([&] { return !recovery || !recovery->isVisible(); }, kRunLimitMs))
      << testing::PrintToString(messages());

  std::multiset<std::string> wanted;
  for (const CardPicture& picture : pictures)
    if (picture.deleted || !row.recover) wanted.insert(picture.bytes);
  const std::multiset<std::string> found = filesOut();
  for (const std::string& bytes : wanted) EXPECT_EQ(found.count(bytes), 1u);
  EXPECT_EQ(found.size(), wanted.size());
  const std::vector<std::string> said = messages();
  ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
  EXPECT_NE(said[0].find(L::kText_SalvageWantToRename()), std::string::npos) << said[0];
  if (!row.startWhileSigningIn) {
    // The sign-in, then each tool: sudo forgot the sign-in's ticket at once.
    const std::vector<std::string> typed(row.recover ? 3 : 2, privileged_test::kRight);
    EXPECT_EQ(FakeSudo::instance().received(), typed);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, QuickRecoverySignInRun, testing::ValuesIn(kSignInRows),
                         RowTestName<SignInRow>);

TEST_F(QuickRecoverySignIn, AWindowClosedUnusedEndsItsShellAndSaysNothing) {
  for (const std::string& title : {L::kCaption_Undelete(), L::kCaption_Salvage()}) {
    ASSERT_NO_FATAL_FAILURE(openWindow(title));
    gAuthenticatedShell& shell = recovery->gAuthenticatedShell1;
    ASSERT_TRUE(runEventsUntil([&] { return shell.SignedInIdle(); })) << title;
    const pid_t bash = shell.PID();
    recovery->Close();
    EXPECT_TRUE(runEventsUntil([&] { return !processAlive(bash); })) << title;
    EXPECT_TRUE(runEventsUntil([&] { return !recovery; })) << "the window went: " << title;
  }
  EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
  EXPECT_TRUE(fs::is_empty(folder / "out"));
}

}  // namespace
