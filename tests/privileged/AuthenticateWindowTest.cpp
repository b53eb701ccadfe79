// The password window on the offscreen platform, proving typed passwords
// against the fake sudo in a bash of its own.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "Support.h"
#include "privileged/AdminRefusal.h"
#include "privileged/AuthenticateWindow.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"
#include "shared/VarnAppGlobals.h"

using namespace privileged_test;
using namespace gVarnholtGlobals1;
using Action = ModalHand::Action;

namespace {

class PasswordWindow : public testing::Test {
 protected:
  void SetUp() override { resetProgramState(); }

  // Shows the window until it closes; its result.
  bool open() {
    gAuthenticateWindow window;
    return window.result;
  }

  void expectNoPasswordLeft() {
    for (const std::string& password : {kRight, kWrong})
      EXPECT_EQ(log.text().find(password), std::string::npos) << password;
  }

  CapturedLog log;
  ModalHand hand;
};

}  // namespace

TEST_F(PasswordWindow, ShowsItsTextsAndAcceptsTheRightPassword) {
  FakeSudo::instance().use("password");
  std::string message, user, title;
  bool passwordHidden = false;
  QTimer::singleShot(0, [&] {
    auto* window = dynamic_cast<gAuthenticateWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->findChild<QMenuBar*>(), nullptr) << "a password window shows no menu bar";
    const QString folder = QString(TOVRIN_BINARY_DIR) + "/screenshots";
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + "/password-window.png"));
    message = window->st[0]->Text();
    user = window->efield[0]->text().toStdString();
    title = window->windowTitle().toStdString();
    passwordHidden =
        window->efield[1]->echoMode() == QLineEdit::Password && window->efield[0]->isReadOnly();
  });
  hand.answerPasswordWindow({Action::TypeAndOk, kRight});
  EXPECT_TRUE(open());
  EXPECT_EQ(message,
            VarnAppGlobals::kApplication_Name() + " requires that you type your password.");
  EXPECT_EQ(user, getpwuid(getuid())->pw_name);
  EXPECT_EQ(title, gVarnholtLanguageStrings::kCaption_Authenticate());
  EXPECT_TRUE(passwordHidden);
  EXPECT_EQ(gRootPass, kRight);
  EXPECT_FALSE(gDoQuit);
  EXPECT_EQ(FakeSudo::instance().received(), std::vector<std::string>{kRight});
  expectNoPasswordLeft();
}

TEST_F(PasswordWindow, AWrongTryClearsTheFieldAndTheNextTryIsNotConfusedByIt) {
  FakeSudo::instance().use("password");
  hand.answerPasswordWindow({Action::TypeAndOk, kWrong});
  hand.answerPasswordWindow({Action::TypeAndOk, kRight});
  EXPECT_TRUE(open());
  EXPECT_EQ(gRootPass, kRight);
  // Each try had its own sudo with one answer; sudo's second prompt after
  // the refusal was not answered with the no-password marker.
  EXPECT_EQ(FakeSudo::instance().received(), (std::vector<std::string>{kWrong, kRight}));
  EXPECT_NE(log.text().find("Resetting Password from the Authentication Window"),
            std::string::npos);
  expectNoPasswordLeft();
}

TEST_F(PasswordWindow, ARefusedTryLeavesTheMarkerAndAnEmptyField) {
  FakeSudo::instance().use("giveup");  // sudo gives up after one try: RETRY comes
  hand.answerPasswordWindow({Action::TypeAndOk, kWrong});
  hand.cancelWhenOutOfAnswers = false;
  std::string fieldAfter = "unread";
  std::string storedAfter;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* window = dynamic_cast<gAuthenticateWindow*>(QApplication::activeModalWidget());
    if (!window || FakeSudo::instance().received().empty() || !window->pb[1]->isEnabled()) return;
    fieldAfter = window->efield[1]->text().toStdString();
    storedAfter = gRootPass;
    watch.stop();
    window->pb[0]->click();
  });
  watch.start(10);
  EXPECT_FALSE(open());
  EXPECT_EQ(fieldAfter, "");
  EXPECT_TRUE(IsNoPasswordMarker(storedAfter));
  EXPECT_TRUE(gDoQuit);  // then cancelled
}

TEST_F(PasswordWindow, SplitPromptIsAnsweredOnce) {
  FakeSudo::instance().use("split");
  hand.answerPasswordWindow({Action::TypeAndOk, kRight});
  EXPECT_TRUE(open());
  EXPECT_EQ(FakeSudo::instance().received(), std::vector<std::string>{kRight});
}

// Cancel (and Escape) give up and quit the program; the close box and the
// File menu's Close item give up without quitting. Each ends the probe's
// shell, also while a try is still running.
TEST_F(PasswordWindow, CancelQuitsWhileTheCloseBoxAndCloseItemOnlyGiveUp) {
  const struct {
    const char* name;
    std::function<void(gAuthenticateWindow&)> dismiss;
    bool duringTry;
    bool quits;
  } ways[] = {
      {"Cancel", [](gAuthenticateWindow& w) { w.pb[0]->click(); }, false, true},
      {"Escape", [](gAuthenticateWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false, true},
      {"close box", [](gAuthenticateWindow& w) { w.close(); }, false, false},
      {"close box during a try", [](gAuthenticateWindow& w) { w.close(); }, true, false},
      {"Close item during a try", [](gAuthenticateWindow& w) { w.HandleMenu("FileClose"); }, true,
       false},
  };
  hand.cancelWhenOutOfAnswers = false;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    resetProgramState();
    FakeSudo::instance().use("debian");  // a prompt it never answers: the try runs on
    bool dismissed = false;
    pid_t shell = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* window = dynamic_cast<gAuthenticateWindow*>(QApplication::activeModalWidget());
      if (!window || dismissed) return;
      if (way.duringTry && !window->ShellClass1.IsRunning()) {
        QTest::keyClicks(window->efield[1], QString::fromStdString(kRight));
        window->pb[1]->click();
        return;
      }
      if (way.duringTry && !FakeSudo::instance().prompted()) return;
      shell = window->ShellClass1.PID();
      dismissed = true;
      way.dismiss(*window);
    });
    watch.start(10);
    EXPECT_FALSE(open());
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(gDoQuit, way.quits);
    EXPECT_TRUE(IsNoPasswordMarker(gRootPass));  // the unproved typed text is not kept
    if (way.duringTry) {
      ASSERT_GT(shell, 0);
      // Its sudo still runs: bash ends with it, shortly after the window.
      EXPECT_TRUE(runEventsUntil([&] { return !processAlive(shell); }));
    }
  }
}

TEST_F(PasswordWindow, AnAccountWithoutAdminRightsIsToldAndQuits) {
  for (const char* mode : {"notinsudoers", "notallowed"}) {
    SCOPED_TRACE(mode);
    resetProgramState();
    hand.messages.clear();
    FakeSudo::instance().use(mode);
    hand.answerPasswordWindow({Action::TypeAndOk, kRight});
    EXPECT_FALSE(open());
    EXPECT_TRUE(gDoQuit);
    EXPECT_EQ(gRootPass, std::string(kNoPasswordMarkerAlternate));
    EXPECT_EQ(hand.messages,
              std::vector<std::string>{gVarnholtLanguageStrings::kText_NoAdminAccess()});
  }
}
