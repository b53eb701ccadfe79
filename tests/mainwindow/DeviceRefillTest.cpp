// The window's device lists across rebuilds of the drive list: the selection
// stays with its device, a build that completes during a refill gets a
// refill of its own, and a record that leaves while the refill waits draws
// nothing, crashes nothing, and its action button says it has gone.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "app/Window1Texts.h"
#include "devices/DriveState.h"
#include "framework/DialogSeam.h"
#include "framework/Graphics.h"
#include "tests/mainwindow/WindowFixture.h"
#include "tests/support/EventLoop.h"

namespace {

// Lets the window's next refill run up to its wait for `mount`.
void startRefillAndHoldIt(Window1& window) {
  window.UpdateData();
  ASSERT_TRUE(runEventsUntil([&] { return window.Thread1.State() == fw::ThreadState::Waiting; }));
}

}  // namespace

TEST_F(MainWindowFixture, TheSelectionFollowsItsDeviceThroughARebuild) {
  // List 1 shows the whole disks, list 2 every device that is not mounted.
  const struct {
    int list;
    std::vector<std::string> before;
    std::string selected;
    std::vector<std::string> after;
    std::string selectedAfter;
  } cases[] = {
      {1, {"disk90", "disk91"}, "disk91", {"disk89", "disk90", "disk91"}, "disk91"},
      {1, {"disk90", "disk91"}, "disk90", {"disk91", "disk92"}, ""},
      {1, {"disk90", "disk91"}, "", {"disk90", "disk91"}, ""},
      {1, {"disk89", "disk90", "disk91"}, "disk91", {"disk90", "disk91"}, "disk91"},
      {2, {"disk90", "disk90s1", "disk90s2"}, "disk90s2", {"disk90", "disk90s2"}, "disk90s2"},
      {2, {"disk90", "disk90s1", "disk90s2"}, "disk90s1", {"disk90", "disk90s2"}, ""},
      {2, {"disk90"}, "disk90", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected + " in list " + std::to_string(c.list));
    fw::ListBox& list = *window->PopupMenu1[static_cast<size_t>(c.list)];
    QPushButton& action = *window->PushB[static_cast<size_t>(c.list)];
    setDrives(c.before);
    completeBuild();
    ASSERT_EQ(window->DriveNames(c.list), c.before);
    list.SetListIndex(-1);
    for (size_t row = 0; row < c.before.size(); ++row)
      if (c.before[row] == c.selected) list.SetListIndex(static_cast<int>(row));
    EXPECT_EQ(action.isEnabled(), !c.selected.empty()) << "the button follows the user's choice";

    setDrives(c.after);
    completeBuild();
    EXPECT_EQ(window->DriveNames(c.list), c.after);
    EXPECT_EQ(selectedName(c.list), c.selectedAfter);
    EXPECT_EQ(action.isEnabled(), !c.selectedAfter.empty());
  }
}

TEST_F(MainWindowFixture, TheFirstRefillSelectsNothing) {
  setDrives({"disk90", "disk90s1"});
  completeBuild();
  for (int list = 0; list < 3; ++list) {
    EXPECT_EQ(selectedName(list), "");
    EXPECT_FALSE(window->PushB[static_cast<size_t>(list)]->isEnabled());
  }
}

TEST_F(MainWindowFixture, TheBarIsBusyOnlyWhileASearchRuns) {
  EXPECT_EQ(window->progress->maximum(), 100) << "busy before any search started";
  window->gDriveBuildDriveListClass1_Start();
  EXPECT_EQ(window->progress->maximum(), 0) << "a search runs and the bar does not show it";
  setDrives({"disk90"});
  completeBuild();
  EXPECT_EQ(window->progress->maximum(), 100) << "the bar stays busy after the search";
}

TEST_F(MainWindowFixture, ABuildThatCompletesDuringARefillGetsARefillOfItsOwn) {
  setDrives({"disk90", "disk91"});
  const HeldMount mount;
  startRefillAndHoldIt(*window);
  // The next build removes disk90, adds disk92 and completes while the refill waits.
  setDrives({"disk91", "disk92"});
  window->UpdateData();
  mount.Open();
  ASSERT_TRUE(
      runEventsUntil([&] { return window->Thread1.State() == fw::ThreadState::NotRunning; }));
  EXPECT_EQ(window->CompletedRefills(), 2);
  EXPECT_EQ(window->drive1, (std::vector<std::string>{"disk91", "disk92"}));
  EXPECT_EQ(window->drive2, (std::vector<std::string>{"disk91", "disk92"}));
  EXPECT_EQ(window->progress->maximum(), 100) << "the bar does not stay busy";
}

TEST_F(MainWindowFixture, ARecordRemovedWhileTheRefillWaitsLeavesARowThatDrawsNothing) {
  setDrives({"disk90", "disk91"});
  const HeldMount mount;
  startRefillAndHoldIt(*window);
  gDriveFunctions::gDrives->RemoveItem("disk91");
  mount.Open();
  ASSERT_TRUE(runEventsUntil([&] { return window->CompletedRefills() == 1; }));
  // The lists were made from the values taken before the wait.
  ASSERT_EQ(window->drive1, (std::vector<std::string>{"disk90", "disk91"}));

  QImage cell(490, 48, QImage::Format_RGB32);
  cell.fill(Qt::white);
  {
    QPainter painter(&cell);
    fw::Graphics g(painter, cell.width(), cell.height());
    EXPECT_FALSE(window->PopupMenu1_CellBackgroundPaint(1, g, 1));
    EXPECT_TRUE(window->PopupMenu1_CellTextPaint(1, g, 1));
  }
  for (int y = 0; y < cell.height(); ++y)
    for (int x = 0; x < cell.width(); ++x)
      ASSERT_EQ(cell.pixel(x, y), QColor(Qt::white).rgb()) << x << "," << y;
  window->PopupMenu1[1]->grab();  // the list paints its rows: no crash

  // Its action button says so, turns itself off and has the lists rebuilt.
  window->PopupMenu1[1]->SetListIndex(1);
  ASSERT_TRUE(window->PushB[1]->isEnabled());
  gDriveFunctions::gDriveOldDeviceCount = 7;
  fw::DialogSeam seam;
  window->PushB[1]->click();
  ASSERT_EQ(seam.asked.size(), 1u);
  EXPECT_EQ(seam.asked[0].text, Window1Texts::kText_DeviceGone());
  EXPECT_FALSE(window->PushB[1]->isEnabled());
  EXPECT_EQ(gDriveFunctions::gDriveOldDeviceCount, -1)
      << "the next tick of the watcher rebuilds the drive list";
}
