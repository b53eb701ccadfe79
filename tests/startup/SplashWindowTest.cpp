// The splash and About window: closing keys and clicks, the hidden log mode
// and the About box.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include <filesystem>

#include "StartupTestSupport.h"
#include "framework/Keyboard.h"
#include "shared/FileSystemHelpers.h"
#include "shared/ProgramState.h"
#include "shared/StartupWindow.h"
#include "tests/support/TypedFileName.h"

namespace globals = gVarnholtGlobals1;

namespace {

bool splashOnScreen() { return gStartupWindow::IsOpen() && gStartupWindow::Instance().isVisible(); }

void holdKeys(Qt::KeyboardModifiers keys) {
  fw::Keyboard::SetStateSource([keys] { return keys; });
}

// Runs `answer` on the log-file dialog once it is open.
void whenTheLogDialogOpens(std::function<void(QFileDialog&)> answer) {
  auto* poll = new QTimer(&TestApp::instance());
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll->deleteLater();
    answer(*dialog);
  });
  poll->start(10);
}

}  // namespace

// Any key closes the splash, a modifier alone does not; so does a click.
TEST(SplashWindow, KeysAndClicksCloseItButAModifierAloneDoesNot) {
  const struct {
    const char* what;
    std::function<void(QWidget&)> press;
    bool closes;
  } cases[] = {
      {"Shift alone", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Shift); }, false},
      {"Control alone", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Control); }, false},
      {"a letter", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_A); }, true},
      {"Escape", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }, true},
      {"a click", [](QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(300, 220)); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    resetProgramState();
    gStartupWindow& splash = gStartupWindow::Instance();
    splash.Show();
    ASSERT_TRUE(runEventsUntil([&] { return splash.isVisible(); }));
    c.press(splash);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(!splashOnScreen(), c.closes);
  }
  resetProgramState();
}

// The log-file question is armed only when Control and Shift are both held.
TEST(SplashWindow, OnlyControlAndShiftTogetherArmTheLogQuestion) {
  const struct {
    Qt::KeyboardModifiers held;
    bool armed;
  } cases[] = {{Qt::NoModifier, false},
               {Qt::ControlModifier, false},
               {Qt::ShiftModifier, false},
               {Qt::ControlModifier | Qt::ShiftModifier, true},
               {Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, true}};
  for (const auto& c : cases) {
    resetProgramState();
    holdKeys(c.held);
    gStartupWindow& splash = gStartupWindow::Instance();
    splash.Show();
    EXPECT_EQ(splash.Timer2.Mode() == fw::TimerMode::Single, c.armed) << int(c.held);
    EXPECT_EQ(splash.Timer1.Mode(), fw::TimerMode::Single);
  }
  resetProgramState();
}

// Control and Shift held: a second later the save dialog asks for the log
// file. The splash's own 3 s timer closes it while the dialog is open; the
// choice made afterwards is stored all the same.
TEST(SplashWindow, LogModeChoiceSurvivesTheSplashClosingUnderTheDialog) {
  resetProgramState();
  holdKeys(Qt::ControlModifier | Qt::ShiftModifier);
  const std::filesystem::path chosen =
      std::filesystem::path(temporaryFolder()).parent_path() / "my log.txt";
  struct {
    QString accept, reject, suggested, filter, folder;
    bool splashClosedUnderIt = false;
  } seen;
  whenTheLogDialogOpens([&](QFileDialog& dialog) {
    seen.accept = dialog.labelText(QFileDialog::Accept);
    seen.reject = dialog.labelText(QFileDialog::Reject);
    seen.suggested = dialog.selectedFiles().value(0);
    seen.filter = dialog.selectedNameFilter();
    seen.folder = dialog.directory().absolutePath();
    seen.splashClosedUnderIt = runEventsUntil([] { return !splashOnScreen(); }, 10000);
    ASSERT_TRUE(AcceptTypedFileName(dialog, QString::fromStdString(chosen.string())));
  });
  gStartupWindow::Instance().ShowModal();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_EQ(seen.accept, "Save");
  EXPECT_EQ(seen.reject, "Cancel");
  EXPECT_TRUE(seen.suggested.endsWith("/Tovrin 7 Logs")) << seen.suggested.toStdString();
  EXPECT_TRUE(seen.filter.startsWith("text/plain (*.asc")) << seen.filter.toStdString();
  const QString expectedFolder =
      gVarnholtGlobals1::FS_GetMountAbilityStatus() ? QDir::homePath() : "/Volumes";
  EXPECT_EQ(seen.folder, expectedFolder) << "not the folder the program was started from";
  EXPECT_TRUE(seen.splashClosedUnderIt);
  EXPECT_FALSE(gStartupWindow::IsOpen());
  EXPECT_EQ(globals::logfilestream, chosen);
  EXPECT_FALSE(globals::gLogToScreen);
}

TEST(SplashWindow, CancellingTheLogQuestionLogsToTheScreen) {
  resetProgramState();
  holdKeys(Qt::ControlModifier | Qt::ShiftModifier);
  whenTheLogDialogOpens([](QFileDialog& dialog) { dialog.reject(); });
  gStartupWindow& splash = gStartupWindow::Instance();
  splash.Show();
  ASSERT_TRUE(runEventsUntil([] { return globals::gLogToScreen; }));
  EXPECT_TRUE(globals::logfilestream.empty());
  resetProgramState();
}

// After start-up the same window is the About box: not modal, one at a time,
// and its timer no longer closes it.
TEST(AboutBox, TheSplashWithoutModalityThatStaysOpen) {
  resetProgramState();
  globals::gDoneStartup = true;
  TestApp::instance()._AppleAbout_Action();
  gStartupWindow* about = &gStartupWindow::Instance();
  TestApp::instance()._AppleAbout_Action();
  EXPECT_EQ(&gStartupWindow::Instance(), about);
  EXPECT_EQ(visibleWindows<gStartupWindow>(), 1);
  EXPECT_FALSE(about->isModal());
  ASSERT_TRUE(runEventsUntil([&] { return about->Timer1.Mode() == fw::TimerMode::Off; }));
  EXPECT_TRUE(splashOnScreen());
  about->Close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(gStartupWindow::IsOpen());
}
