// The main window on the real system, as root where loop devices exist, on a
// virtual X screen: a FAT image attached and mounted read-only shows in the
// three lists, an image attached through File > Attach Disk Image joins them
// at the watcher's next tick, and File > Rescan rebuilds them. Every page is
// photographed into the build tree. Only the fixture's devices are looked
// at: the machine's own come and go as they please.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include "app/AttachedImages.h"
#include "app/Window1.h"
#include "framework/DialogSeam.h"
#include "platform/DiskImageAttach.h"
#include "platform/ShellSetup.h"
#include "shared/ProgramState.h"
#include "tests/mainwindow/WindowFixture.h"
#include "tests/mainwindow/system/RealSystem.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeSystem.h"

namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void photograph(Window1& window, int page, const QString& name) {
  window.PagePanel1->SetValue(page);
  EXPECT_TRUE(Photograph(window, "real", name)) << page;
}

}  // namespace

TEST(MainWindowOnRealDevices, ListsTheMountedImageFollowsAnAttachedOneAndRescans) {
  if (const std::string why = WhyNoLoopDevices(); !why.empty()) GTEST_SKIP() << why;

  QTemporaryDir scratch;
  const MountedFatImage fixture(scratch.path());
  ASSERT_TRUE(fixture.made && fixture.mounted)
      << "could not mount " << fixture.image << " on " << fixture.loop;
  const std::string laterImage = (scratch.path() + "/attached later.img").toStdString();
  ASSERT_EQ(RunBash("'" + std::string(TOVRIN_SOURCE_DIR) +
                    "/tests/fixtures/make_fat_image.sh' fat12 '" + laterImage + "' && echo made"),
            "made\n");
  const platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  const std::vector<std::string> disks = platform::DisksOfImage(paths, fixture.image);
  ASSERT_EQ(disks.size(), 1u);
  const std::string disk = disks[0];

  platform::InstallIntoProgramShells(TOVRIN_BUNDLE_DIR);
  PrepareForTheMainWindow();
  gVarnholtGlobals1::gApplication_IsFront = true;
  fw::DialogSeam
      seam;  // a message the test does not expect counts as cancelled, and shows in `asked`
  auto* window = new Window1;
  window->Show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

  // The mounted FAT volume: the Recover and Explore lists as a volume, the Salvage list as a disk.
  ASSERT_TRUE(runEventsUntil([&] { return contains(window->drive1, disk); }, 120000))
      << disk << " never listed";
  EXPECT_TRUE(contains(window->drive0, disk));
  EXPECT_TRUE(contains(window->drive2, disk));
  window->PagePanel1->SetValue(1);
  window->PopupMenu1[0]->SetListIndex(static_cast<int>(
      std::find(window->drive0.begin(), window->drive0.end(), disk) - window->drive0.begin()));
  EXPECT_TRUE(window->PushB[0]->isEnabled());
  for (int page = 0; page < 4; ++page) photograph(*window, page, QString("page%1").arg(page));

  // File > Attach Disk Image, the open dialog answered with the second image.
  seam.Queue(fw::DialogKind::OpenFile, laterImage);
  window->HandleMenu("FileAttachDiskImage");
  ASSERT_EQ(AttachedImages::AttachedDisks().size(), 1u)
      << (seam.asked.size() > 1 ? seam.asked[1].text : "");
  ASSERT_EQ(seam.asked.size(), 1u) << "no message, and no dialog before";
  const std::string attached = AttachedImages::AttachedDisks()[0];
  // No rescan: the watcher's next tick (every 3 s) starts the build that lists it.
  EXPECT_TRUE(runEventsUntil(
      [&] { return contains(window->drive1, attached) && contains(window->drive2, attached); },
      120000))
      << attached << " not listed";
  photograph(*window, 3, "page3-after-attach");

  // File > Rescan: a new build and refill, which lists both again.
  const int refills = window->CompletedRefills();
  window->HandleMenu("FileRescan");
  EXPECT_TRUE(runEventsUntil([&] { return window->CompletedRefills() > refills; }, 120000));
  EXPECT_TRUE(contains(window->drive1, disk) && contains(window->drive1, attached));

  // The same file once more: refused, with the disk it is attached as.
  seam.Queue(fw::DialogKind::OpenFile, laterImage);
  window->HandleMenu("FileAttachDiskImage");
  EXPECT_EQ(AttachedImages::AttachedDisks().size(), 1u);
  ASSERT_EQ(seam.asked.size(), 3u);
  EXPECT_EQ(seam.asked[2].kind, fw::DialogKind::Message);
  EXPECT_NE(seam.asked[2].text.find(attached), std::string::npos) << seam.asked[2].text;

  window->DriveArbiter.SetMode(fw::TimerMode::Off);
  delete window;
}
