// The quick-recovery window without its runs: construction in both modes,
// the category picker, the strips, closing, and the progress sheet.
#include <QDir>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

#include "devices/DriveState.h"
#include "devices/DriveTexts.h"
#include "formats/SalvageState.h"
#include "framework/Buttons.h"
#include "framework/Canvas.h"
#include "framework/Containers.h"
#include "framework/ListBox.h"
#include "framework/TextControls.h"
#include "quickrecovery/PellmarProgressWindow.h"
#include "quickrecovery/PellmarUndeleteWindow.h"
#include "quickrecovery/RunTexts.h"
#include "shared/LanguageStrings.h"
#include "tests/quickrecovery/WindowFixture.h"
#include "tests/support/EventLoop.h"

namespace L = gVarnholtLanguageStrings;

namespace {

// Gives the tests in this file their suite name while they share the fixture's made-up drive list,
// dialog seam and companions.
class QuickRecoveryWindow : public QuickRecoveryFixture {};

// The window as shown, without the shell it signs in as it opens: these
// devices are made up (QuickRecoverySignIn signs in with the tools).
class ShownWindow : public PellmarUndeleteWindow {
 public:
  using PellmarUndeleteWindow::PellmarUndeleteWindow;

 protected:
  void Shell_SignIn() override {}
};

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  // Counting starts when the counter is built, so paints the widget got before that are not
  // counted; the counter lives only as long as the local that holds it.
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  // Returning false lets every event, paints included, still reach the widget, so counting changes
  // nothing the widget draws.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Whether picker cell `column` shows the chosen background ("tiledown", blue)
// rather than the plain one ("tile", grey), read from the cell's top left corner.
bool cellShownChosen(PellmarUndeleteWindow& window, int column) {
  // Grabbing renders the viewport as it is now, so the colour read reflects the filter at the
  // moment of the call.
  const QImage image = window.ListBox1->viewport()->grab().toImage();
  // Cells are taken as 100 pixels wide from x = 0, read 3 pixels inside their top left corner;
  // column 2, for example, reads pixel (203, 3).
  const QColor corner = image.pixelColor(column * 100 + 3, 3);
  // Blue beats red by more than 30 only on the blue background; a grey corner has blue and red
  // about equal and reads as not chosen.
  return corner.blue() - corner.red() > 30;
}

// Files go under the build folder's screenshots folder, created on demand; a failed save ends only
// this helper, not the test that called it.
void saveScreenshot(const QImage& image, const QString& name) {
  const QString folder = QString(TOVRIN_BINARY_DIR) + "/screenshots";
  QDir().mkpath(folder);
  ASSERT_TRUE(image.save(folder + "/" + name));
}

}  // namespace

// The filter lives in one shared preference, so a click in one window's picker must show in every
// open picker, not just the clicked one.
TEST_F(QuickRecoveryWindow, PickerClicksSetTheFilterAndRepaintEveryOpenPicker) {
  ShownWindow first("disk5s1", L::kCaption_Undelete());
  ShownWindow second("disk5", L::kCaption_Salvage());
  first.Show();
  second.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
  // Counting starts after the second window is exposed, so only repaints caused by the clicks are
  // counted.
  PaintCounter secondPicker(second.ListBox1->viewport());

  struct Click {
    int cell;
    const char* filter;
  };
  // Each click hits the middle of its cell (x = cell * 100 + 50). Cell 0 chooses all five, any
  // other cell chooses only itself, and clicking cell 2 a second time keeps "00100", so a repeat
  // click does not unchoose a cell.
  const Click clicks[] = {{0, "11111"}, {1, "01000"}, {2, "00100"}, {2, "00100"},
                          {3, "00010"}, {4, "00001"}, {0, "11111"}};
  for (const Click& click : clicks) {
    // The baseline is taken afresh for each click, so each click must cause a repaint of its own.
    const int paintsBefore = secondPicker.paints;
    QTest::mouseClick(first.ListBox1->viewport(), Qt::LeftButton, {},
                      QPoint(click.cell * 100 + 50, 50));
    EXPECT_EQ(PellmarFunctions::gPrefs_SalvageFilter, click.filter) << "cell " << click.cell;
    EXPECT_TRUE(runEventsUntil([&] { return secondPicker.paints > paintsBefore; }, 5000))
        << "the second window's picker repaints after a click on cell " << click.cell;
    // Character `cell` of the filter says whether that cell should look chosen: '1' chosen,
    // anything else not.
    for (int cell = 0; cell < 5; ++cell) {
      const bool chosen = click.filter[cell] == '1';
      EXPECT_EQ(cellShownChosen(first, cell), chosen)
          << "first window, cell " << cell << " after " << click.cell;
      EXPECT_EQ(cellShownChosen(second, cell), chosen)
          << "second window, cell " << cell << " after " << click.cell;
    }
  }
}

// Building a window resets the shared filter to all five cells, and windows already open must
// repaint to show it.
TEST_F(QuickRecoveryWindow, ANewWindowResetsTheFilterForEveryWindow) {
  ShownWindow first("disk5s1", L::kCaption_Undelete());
  first.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
  // x = 350 is the middle of cell 3, which chooses only that cell, giving "00010".
  QTest::mouseClick(first.ListBox1->viewport(), Qt::LeftButton, {}, QPoint(350, 50));
  ASSERT_EQ(PellmarFunctions::gPrefs_SalvageFilter, "00010");
  // Counting starts after the click, so a paint counted here can only come from building the
  // second window.
  PaintCounter firstPicker(first.ListBox1->viewport());

  ShownWindow second("disk5", L::kCaption_Salvage());
  // The second window is only built, not shown, and the reset has already happened.
  EXPECT_EQ(PellmarFunctions::gPrefs_SalvageFilter, "11111");
  EXPECT_TRUE(runEventsUntil([&] { return firstPicker.paints > 0; }, 5000));
  for (int cell = 0; cell < 5; ++cell) EXPECT_TRUE(cellShownChosen(first, cell)) << cell;

  // A filter shorter than five characters shows the cells beyond it as not chosen.
  PellmarUndeleteWindow::SetSalvageFilter("11");
  EXPECT_TRUE(cellShownChosen(first, 1));
  EXPECT_FALSE(cellShownChosen(first, 2));
  EXPECT_FALSE(cellShownChosen(first, 4));
}

// Besides the fixture's disk5 and disk5s1, three more drive records each change one property, to
// show how the window derives its fields from the record.
TEST_F(QuickRecoveryWindow, ConstructionReadsTheTitleAndTheDriveRecord) {
  addDriveRecord(
      "disk6",
      {{"Size", "700000000"}, {"Preferred Block Size", "2048"}, {"IOMediaIcon", "cd.icns"}});
  addDriveRecord("disk7", {{"Preferred Block Size", "512"}, {"IOMediaIcon", "DVD-RW.icns"}});
  addDriveRecord("disk8",
                 {{"Size", "1000"}, {"Preferred Block Size", "512"}, {"Content", "Apple_HFS"}});
  struct Case {
    const char* device;
    const char* title;
    bool undelete;
    const char* blockSize;
    const char* media;
    double size;
  };
  // In these cases the mode follows the title, compared without regard to case, while a trailing
  // space ("Undelete ") gives salvage. A "cd.icns" icon gives "CD ", "DVD-RW.icns" still gives
  // "disk ", a missing "Size" gives 0, and "Apple_HFS" content gives a block size of 4096 despite
  // the record's 512.
  const Case cases[] = {
      {"disk5s1", "Undelete", true, "512", "disk ", 2147483648.0},
      {"disk5s1", "UNDELETE", true, "512", "disk ", 2147483648.0},
      {"disk5", "Salvage", false, "512", "disk ", 4026531840.0},
      {"disk5", "Undelete ", false, "512", "disk ", 4026531840.0},
      {"disk6", "Salvage", false, "2048", "CD ", 700000000.0},
      {"disk7", "Salvage", false, "512", "disk ", 0.0},      // no "Size"
      {"disk8", "Undelete", true, "4096", "disk ", 1000.0},  // HFS
  };
  // Each case builds a new window and never shows it; construction alone must set every field
  // checked below.
  for (const Case& c : cases) {
    ShownWindow window(c.device, c.title);
    EXPECT_EQ(window.UndeleteMode(), c.undelete) << c.title;
    EXPECT_EQ(window.windowTitle().toStdString(), c.title);
    EXPECT_EQ(window.PushButton1->Caption(), c.title);
    EXPECT_EQ(window.StaticText1->Text(),
              c.undelete ? L::kText_DescriptionUndelete() : L::kText_DescriptionSalvage());
    EXPECT_EQ(window.dablocksizeyo, c.blockSize) << c.device;
    EXPECT_EQ(window.myformat, c.media) << c.device;
    EXPECT_EQ(window.devsize, c.size) << c.device;
    EXPECT_EQ(window.ListBox1->ListCount(), 1);
    EXPECT_EQ(window.ListBox1->ColumnCount(), 5);
  }
}

// Open refuses any device missing from the drive list, the empty name included, and shows one
// message for each refusal, so three devices give three messages.
TEST_F(QuickRecoveryWindow, ADeviceMissingFromTheListIsRefusedWithAMessage) {
  for (const char* device : {"disk9", "sdb1", ""}) {
    EXPECT_EQ(PellmarUndeleteWindow::Open(device, L::kCaption_Undelete()), nullptr) << device;
  }
  const auto shown = messages();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], QuickRecoveryTexts::kText_DeviceNotInList(gDriveFunctions::DeviceWords("disk9")));
  EXPECT_EQ(shown[0].find("disk9"), std::string::npos) << "the program's own name stays inside";
  // A device in the list opens and is already visible, with no separate Show call.
  PellmarUndeleteWindow* opened = PellmarUndeleteWindow::Open("disk5s1", L::kCaption_Undelete());
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->isVisible());
  opened->Close();
}

// The strips are the window's `back` widgets: clicking the header (strip 0) launches nothing, and
// clicking strip 3 launches exactly one thing through the seam.
TEST_F(QuickRecoveryWindow, StripsAndClosing) {
  ShownWindow window("disk5s1", L::kCaption_Undelete());
  window.Show();
  QTest::mouseClick(window.back[0], Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_TRUE(seam_->launched.empty()) << "the header opens nothing";
  QTest::mouseClick(window.back[3], Qt::LeftButton, {}, QPoint(20, 10));
  ASSERT_EQ(seam_->launched.size(), 1u);
  EXPECT_EQ(seam_->launched[0], L::kCaption_VarnholtURL());

  // Timers armed when the window closes never fire on it.
  window.Timer_CompletedScanning.SetMode(fw::TimerMode::Single);
  window.Timer_RanOutOfSpace.SetMode(fw::TimerMode::Single);
  // HandleMenu returns true when it handles the item; "FileClose" hides the window.
  EXPECT_TRUE(window.HandleMenu("FileClose"));
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.Timer_CompletedScanning.Mode(), fw::TimerMode::Off);
  EXPECT_EQ(window.Timer_RanOutOfSpace.Mode(), fw::TimerMode::Off);
}

TEST_F(QuickRecoveryWindow, SheetThrottlesEachFieldOnItsOwnClock) {
  // The sheet reads time only through this lambda, so each step can set `now` to any value,
  // including one earlier than before.
  double now = 100.0;
  PellmarProgressWindow sheet([&] { return now; });
  enum Setter { Bytes, Files, Value, Status, Total, Bad, Maximum };
  struct Step {
    double at;
    Setter setter;
    double value;
    const char* status;
    const char* expectBytes;
    const char* expectFiles;
    int expectValue;
    const char* expectStatus;
  };
  // Each field keeps its own clock. The first value of a field shows at once, and a later one
  // shows only when more than one second has passed since that field last showed (exactly 1.0 is
  // dropped) or when the clock has gone back. A byte count of 0 empties the field at once, bytes
  // are capped at the total (2000 shows as "1,000 Bytes"), and a later total of 0 leaves the cap
  // at 1000.
  const Step steps[] = {
      {100.0, Total, 1000, "", "-", "0", 0, "Preparing"},
      {100.0, Bytes, 500, "", "500 Bytes", "0", 0, "Preparing"},  // the first of each shows
      {100.0, Files, 3, "", "500 Bytes", "3", 0, "Preparing"},
      {100.5, Files, 4, "", "500 Bytes", "3", 0, "Preparing"},  // within a second: dropped
      {100.6, Status, 0, "Searching", "500 Bytes", "3", 0, "Searching"},
      {101.0, Bytes, 600, "", "500 Bytes", "3", 0, "Searching"},     // exactly one second: dropped
      {101.0, Bytes, 0, "", "", "3", 0, "Searching"},                // 0 empties at once
      {101.1, Bytes, 2000, "", "1,000 Bytes", "3", 0, "Searching"},  // bounded by the total
      {101.7, Status, 0, "Processing", "1,000 Bytes", "3", 0, "Processing"},
      {101.7, Maximum, 100, "", "1,000 Bytes", "3", 0, "Processing"},
      {101.7, Value, 40, "", "1,000 Bytes", "3", 40, "Processing"},
      {101.8, Value, 41, "", "1,000 Bytes", "3", 40, "Processing"},
      {50.0, Files, 9, "", "1,000 Bytes", "9", 40, "Processing"},  // the clock went back: shown
      {50.5, Files, 10, "", "1,000 Bytes", "9", 40, "Processing"},
      {51.2, Files, 11, "", "1,000 Bytes", "11", 40, "Processing"},
      {51.2, Total, 0, "", "1,000 Bytes", "11", 40, "Processing"},
      {53.0, Bytes, 5000, "", "1,000 Bytes", "11", 40, "Processing"},  // still bounded by 1000
      {53.0, Bad, 7, "", "1,000 Bytes", "11", 40, "Processing"},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    // The clock is set before the setter, so the setter sees the step's time.
    now = step.at;
    switch (step.setter) {
      case Bytes:
        sheet.SetByteCount(step.value);
        break;
      case Files:
        sheet.SetFileCount(static_cast<int32_t>(step.value));
        break;
      case Value:
        sheet.SetProgressValue(static_cast<int32_t>(step.value));
        break;
      case Status:
        sheet.SetStatus(step.status);
        break;
      case Total:
        sheet.SetTotalSize(step.value);
        break;
      case Bad:
        sheet.SetBadBlockCount(static_cast<int32_t>(step.value));
        break;
      case Maximum:
        sheet.SetProgressMaximum(static_cast<int32_t>(step.value));
        break;
    }
    // All four fields are checked after every step, so a setter that touches another field's text
    // fails at that step.
    EXPECT_EQ(sheet.bytecount->Text(), step.expectBytes) << "step " << i;
    EXPECT_EQ(sheet.filecount->Text(), step.expectFiles) << "step " << i;
    EXPECT_EQ(sheet.ProgressBar1->Value(), step.expectValue) << "step " << i;
    EXPECT_EQ(sheet.status->Text(), step.expectStatus) << "step " << i;
  }
  // The maximum-count field ends empty, and the bad-block count and the bar's maximum show their
  // values without throttling.
  EXPECT_EQ(sheet.maxcount->Text(), "");
  EXPECT_EQ(sheet.badblockcount->Text(), "7");
  EXPECT_EQ(sheet.ProgressBar1->Maximum(), 100);
}

// Stop raises the flag and calls StopPressed only on the first click; a second click calls nothing
// more. The counts and the button stay as they were.
TEST_F(QuickRecoveryWindow, SheetStopRaisesTheFlagOnceAndChangesNothingElse) {
  PellmarProgressWindow sheet;
  int stops = 0;
  sheet.StopPressed = [&] { ++stops; };
  sheet.SetFileCount(12);
  QTest::mouseClick(sheet.PushButton1, Qt::LeftButton);
  QTest::mouseClick(sheet.PushButton1, Qt::LeftButton);
  EXPECT_TRUE(sheet.cancelled);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(sheet.filecount->Text(), "12");
  EXPECT_EQ(sheet.PushButton1->Caption(), L::kCaption_Stop());
  // The Stop button is the cancel button, not the default one.
  EXPECT_TRUE(sheet.PushButton1->Cancel());
  EXPECT_FALSE(sheet.PushButton1->Default());
}

TEST_F(QuickRecoveryWindow, ScreenshotsOfBothModesAndTheSheet) {
  ShownWindow undelete("disk5s1", L::kCaption_Undelete());
  ShownWindow salvage("disk5", L::kCaption_Salvage());
  undelete.Show();
  salvage.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&salvage));
  // x = 250 is the middle of cell 2, so the salvage shot shows only that cell chosen.
  QTest::mouseClick(salvage.ListBox1->viewport(), Qt::LeftButton, {}, QPoint(250, 50));
  saveScreenshot(salvage.grab().toImage(), "quickrecovery-salvage.png");
  // The filter is shared, so it is reset before the undelete shot to show all five cells chosen.
  PellmarUndeleteWindow::SetSalvageFilter("11111");
  saveScreenshot(undelete.grab().toImage(), "quickrecovery-undelete.png");

  // The sheet as it hangs over the window during a run.
  undelete.Progress_Open();
  ASSERT_NE(undelete.myprogress, nullptr);
  undelete.myprogress->SetFileCount(1234);
  undelete.myprogress->SetStatus(L::kCaption_Processing());
  undelete.myprogress->SetBadBlockCount(2);
  undelete.myprogress->SetProgressMaximum(100);
  undelete.myprogress->SetProgressValue(37);
  // The sheet is window-modal, so it blocks only its own work window.
  EXPECT_EQ(undelete.myprogress->windowModality(), Qt::WindowModal);
  EXPECT_EQ(undelete.myprogress->findChild<QMenuBar*>(), nullptr) << "a sheet shows no menu bar";
  EXPECT_NE(undelete.findChild<QMenuBar*>(), nullptr) << "the work window keeps its own";
  QImage shot = undelete.grab().toImage();
  {
    // The painter lives in its own block, so it has finished with the image before the image is
    // saved.
    QPainter painter(&shot);
    const QImage sheet = undelete.myprogress->grab().toImage();
    // The sheet is centred across the top: a 400-pixel sheet on an 800-pixel shot is drawn at x =
    // 200.
    painter.drawImage((shot.width() - sheet.width()) / 2, 0, sheet);
  }
  saveScreenshot(shot, "quickrecovery-sheet.png");
  undelete.Progress_Close();
  EXPECT_EQ(undelete.myprogress, nullptr);
}
