/*
 * Checks that LogModule::Application_Log sends each line to the log window, the log file, both or
 * neither, as gLogToScreen and logfilestream decide. Each line carries a stamp, then " - " and the
 * message. The window ends lines with "\r" and the file with "\n". The fixture turns both sinks
 * off and closes any open window before and after each test, so every test begins with no window.
 */
#include "base/Text.h"
#include "shared/LogModule.h"
#include "shared/LogWindow.h"
#include "shared/ProgramState.h"
#include "tests/support/WholeFile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The stamp of a logged line: everything before the first " - ".
std::string stampOf(const std::string& line) { return line.substr(0, line.find(" - ")); }

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    gVarnholtGlobals1::gLogToScreen = false;
    gVarnholtGlobals1::logfilestream.clear();
    // Closing the window and then handling pending events lets the close take effect before the
    // next check.
    if (LogWindow* window = LogWindow::Open()) window->Close();
    QApplication::processEvents();
  }
  // Open returns null when no window is shown, so the text is read through Instance after a line
  // has opened the window.
  static std::string screenText() { return LogWindow::Instance().EditField1->Text(); }

  QTemporaryDir folder;
};

TEST_F(LogTest, WithNeitherSinkNothingIsWrittenAndNoWindowOpens) {
  LogModule::Application_Log("nobody hears this");
  EXPECT_EQ(LogWindow::Open(), nullptr);
}

TEST_F(LogTest, ScreenLinesEndWithCarriageReturnsInCallOrder) {
  gVarnholtGlobals1::gLogToScreen = true;
  LogModule::Application_Log("first");
  // The first screen line opens and shows the window.
  ASSERT_NE(LogWindow::Open(), nullptr);
  EXPECT_TRUE(LogWindow::Open()->isVisible());
  const std::string one = screenText();
  EXPECT_TRUE(one.ends_with(" - first\r")) << one;
  EXPECT_EQ(one.find('\r'), one.size() - 1) << "exactly one line";
  EXPECT_FALSE(stampOf(one).empty());

  LogModule::Application_Log("second");
  LogModule::Application_Log("");
  const std::string three = screenText();
  // Three lines split on "\r" give four parts. The last part is empty because every line ends with
  // "\r".
  const auto lines = tovrin::Split(three, "\r");
  ASSERT_EQ(lines.size(), 4u) << three;
  EXPECT_TRUE(lines[0].ends_with(" - first"));
  EXPECT_TRUE(lines[1].ends_with(" - second"));
  EXPECT_TRUE(lines[2].ends_with(" - ")) << "an empty message still carries its stamp";
  EXPECT_EQ(lines[3], "");
}

TEST_F(LogTest, ClosingTheWindowDropsItsLinesAndTheNextLineOpensANewOne) {
  gVarnholtGlobals1::gLogToScreen = true;
  LogModule::Application_Log("before");
  // After Close, Open reports no window, and the next line starts a fresh text without the closed
  // window's lines.
  LogWindow::Open()->Close();
  EXPECT_EQ(LogWindow::Open(), nullptr);
  LogModule::Application_Log("after");
  const std::string text = screenText();
  EXPECT_EQ(text.find("before"), std::string::npos);
  EXPECT_TRUE(text.ends_with(" - after\r"));
}

TEST_F(LogTest, TypedTextStaysAndTheNextLineFollowsIt) {
  gVarnholtGlobals1::gLogToScreen = true;
  LogModule::Application_Log("one");
  fw::TextArea* area = LogWindow::Open()->EditField1;
  area->moveCursor(QTextCursor::End);
  // Types "note" at the end of the text. The next log line is appended right after it, not on a
  // new line.
  for (const char* key : {"n", "o", "t", "e"}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
    QApplication::sendEvent(area, &press);
  }
  LogModule::Application_Log("two");
  const auto lines = tovrin::Split(screenText(), "\r");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[1].starts_with("note")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with(" - two"));
}

TEST_F(LogTest, FileLinesFollowWhatTheFileHeldAndBothSinksShareTheStamp) {
  const std::filesystem::path file = folder.filePath("Tovrin Logs").toStdString();
  // An existing file keeps its contents, and new lines are appended after them.
  std::ofstream(file) << "an earlier run\n";
  gVarnholtGlobals1::logfilestream = file;
  LogModule::Application_Log("to the file");
  EXPECT_EQ(LogWindow::Open(), nullptr) << "the file alone opens no window";

  gVarnholtGlobals1::gLogToScreen = true;
  LogModule::Application_Log("to both");
  const auto lines = tovrin::Split(ReadWholeFile(file), "\n");
  ASSERT_EQ(lines.size(), 4u) << ReadWholeFile(file);
  EXPECT_EQ(lines[0], "an earlier run");
  EXPECT_TRUE(lines[1].ends_with(" - to the file"));
  EXPECT_TRUE(lines[2].ends_with(" - to both"));
  // The screen line equals the file line plus "\r", so both sinks received the same stamp.
  EXPECT_EQ(lines[2] + "\r", screenText());
}

TEST_F(LogTest, AFileThatCannotBeOpenedLosesOnlyThatLine) {
  const std::filesystem::path missingFolder = folder.filePath("gone").toStdString();
  gVarnholtGlobals1::logfilestream = missingFolder / "log";
  // The folder does not exist yet, so this line is lost. Once the folder is made, the next line is
  // written.
  LogModule::Application_Log("lost");
  EXPECT_FALSE(std::filesystem::exists(missingFolder)) << "the log makes no folders";
  std::filesystem::create_directory(missingFolder);
  LogModule::Application_Log("kept");
  const std::string text = ReadWholeFile(missingFolder / "log");
  EXPECT_EQ(text.find("lost"), std::string::npos);
  EXPECT_TRUE(text.ends_with(" - kept\n")) << text;
}

TEST_F(LogTest, LogWindowIsAFloatingResizableWindowWithItsTextAreaLockedToTheEdges) {
  gVarnholtGlobals1::gLogToScreen = true;
  LogModule::Application_Log("x");
  LogWindow& window = *LogWindow::Open();
  EXPECT_EQ(window.windowTitle(), "Logs");
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  // The text area starts at the top left, 300 by 280.
  EXPECT_EQ(window.EditField1->geometry(), QRect(0, 0, 300, 280));
  window.setContentSize(400, 350);
  EXPECT_EQ(window.EditField1->geometry(), QRect(0, 0, 400, 330))
      << "keeps its 20-pixel strip at the bottom";
}

}  // namespace
