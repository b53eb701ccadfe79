// The progress window: its rows, Stop, the close box, the owner's close, and
// pictures of it at 0, 40 and 100 % written into the build tree.
#include "FakeClock.h"
#include "explore/ProgressWindow.h"

#include "framework/Picture.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

using explore::ProgressWindow;

namespace {

// The same picture-folder setup as the pane's tests, because the window's pane loads its frames
// from it.
class ProgressWindowTest : public testing::Test {
 protected:
  void SetUp() override { fw::PictureStore::setFolder(QString(TOVRIN_BUNDLE_DIR) + "/Resources"); }
  void TearDown() override { fw::PictureStore::setFolder({}); }
  FakeClock time;
};

}  // namespace

// The window shows itself on construction. The first five headers are fixed, the last two come
// from the constructor, and items mode names the rate row "Files/Second". The one-argument mUpdate
// leaves the job's texts empty.
TEST_F(ProgressWindowTest, ShowsAtOnceWithTheJobsTitleAndRows) {
  ProgressWindow bytes("Scanning disk3s1", true, 1000, "Bad Blocks", "Found", time.clock());
  EXPECT_TRUE(bytes.isVisible());
  EXPECT_EQ(bytes.windowTitle(), "Scanning disk3s1");
  EXPECT_EQ(bytes.Width(), 400);
  EXPECT_EQ(bytes.Height(), 460);
  const char* headers[] = {"Completed",      "Total Size", "Remaining", "Data/Second",
                           "Time Remaining", "Bad Blocks", "Found"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(bytes.pane().header(i), headers[i]) << i;
  EXPECT_EQ(bytes.stopButton()->text(), "Stop");
  EXPECT_EQ(bytes.stopButton()->toolTip(),
            "Click here to cancel this action and close this window.");

  ProgressWindow items("Saving results", false, 41, "", "", time.clock());
  EXPECT_EQ(items.pane().header(3), "Files/Second");
  items.mUpdate(3);
  EXPECT_EQ(items.pane().value(0), "3");
  EXPECT_EQ(items.pane().value(5), "");
}

// Stop only sets pCancelled and leaves hiding to the owner. A second click keeps the flag set, and
// later updates still move the bar (500 of 1000 gives 50).
TEST_F(ProgressWindowTest, StopOnlyRaisesTheFlag) {
  ProgressWindow window("Scanning disk3s1", true, 1000, "Bad Blocks", "Found", time.clock());
  EXPECT_FALSE(window.pCancelled);
  window.stopButton()->click();
  EXPECT_TRUE(window.pCancelled);
  EXPECT_TRUE(window.isVisible()) << "the owner closes the window";
  window.stopButton()->click();
  EXPECT_TRUE(window.pCancelled);
  window.mUpdate(500, "", "", "");
  window.pane().Timer1_Action();
  EXPECT_EQ(window.pane().barValue(), 50) << "updates still count after Stop";
}

// The user's close counts as Stop and also ends the pane's refreshing. An update afterwards still
// stores its texts, but the picture keeps its last frame.
TEST_F(ProgressWindowTest, TheCloseBoxIsAStopAndStopsTheDisplay) {
  ProgressWindow window("Scanning disk3s1", true, 1000, "Bad Blocks", "Found", time.clock());
  window.pane().Timer1_Action();
  const QImage before = window.pane().picture()->pixels();
  window.close();  // what the close box does
  EXPECT_TRUE(window.pCancelled);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.pane().refreshing());
  window.mUpdate(1000, "", "", "");  // the job may update before it notices
  EXPECT_EQ(window.pane().value(0), "1,000 Bytes");
  EXPECT_EQ(window.pane().picture()->pixels(), before);
}

// Close with a capital C is the owner's close: it hides the window without raising pCancelled.
TEST_F(ProgressWindowTest, TheOwnersCloseIsNoStopRequest) {
  ProgressWindow window("Saving results", false, 10, "", "", time.clock());
  window.Close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.pCancelled);
}

// There is no fake clock here, so the pane's own timer has to tick; runEventsUntil waits for it to
// show the 40 % bar.
TEST_F(ProgressWindowTest, TheTimerRefreshesTheDisplayWithinASecond) {
  ProgressWindow window("Scanning disk3s1", true, 1000, "Bad Blocks", "Found");
  window.mUpdate(400, "2.0 KB", "7", "");
  ASSERT_TRUE(runEventsUntil([&] { return window.pane().barValue() == 40; }));
  EXPECT_EQ(window.pane().shownValue(6), "7");
}

// Each picture gets two updates ten seconds apart so that rate and time left are filled. The files
// are named with the percentage padded to three digits, as in progress-window-040.png.
TEST_F(ProgressWindowTest, PicturesAtZeroFortyAndAHundredPercent) {
  const QString folder = QString(TOVRIN_BINARY_DIR) + "/screenshots";
  ASSERT_TRUE(QDir().mkpath(folder));
  const uint64_t total = 10'000'000'000;
  for (const int percent : {0, 40, 100}) {
    FakeClock clock;
    // percent / 10 moves the clock on by 0, 4 or 10 s.
    clock.now += percent / 10;  // a different tint position in each picture
    ProgressWindow window("Scanning disk3s1", true, total, "Bad Blocks", "Found", clock.clock());
    const uint64_t done = total * static_cast<uint64_t>(percent) / 100;
    window.mUpdate(done / 2, "0 Bytes", "118", "");
    clock.now += 10;
    window.mUpdate(done, "4.0 KB", "1,250", "");
    window.pane().Timer1_Action();
    EXPECT_EQ(window.pane().barValue(), percent);
    const QString path =
        QString("%1/progress-window-%2.png").arg(folder).arg(percent, 3, 10, QChar('0'));
    EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
  }
}
