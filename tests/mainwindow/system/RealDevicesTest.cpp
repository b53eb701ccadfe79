// The main window on the real system, as root where loop devices exist, on a
// virtual X screen, with images attached through its own File menu:
//   - a FAT image attached and mounted read-only shows in the three lists, an
//     image attached later joins them at the watcher's next tick, and
//     File > Rescan rebuilds them;
//   - an attached image's rows and its information panel show what the user
//     knows it by (its file, the kernel's node, its size, its volume's
//     label), and typing the start of its file name selects it;
//   - an empty file and a picture leave no loop device behind, and the user
//     is told why in plain words;
//   - an image attached and another detached while a row is selected leave
//     the selection on its device and the rows in the kernel's node order,
//     and no text names a device by the program's own "diskN" names.
// Every page is photographed into the build tree. Only the test's own
// devices are looked at: the machine's own come and go as they please.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <regex>
#include <memory>

#include "app/AttachedImages.h"
#include "app/Window1.h"
#include "devices/DriveRecord.h"
#include "devices/DriveState.h"
#include "framework/DialogSeam.h"
#include "platform/BlockDevices.h"
#include "platform/DiskImageAttach.h"
#include "shared/ProgramShells.h"
#include "shared/ProgramState.h"
#include "shared/StringHelpers.h"
#include "tests/mainwindow/WindowFixture.h"
#include "tests/mainwindow/system/RealSystem.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeSystem.h"

namespace {

constexpr int kListedWithinMs = 120000;

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

int rowOf(const std::vector<std::string>& names, const std::string& name) {
  const auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The program's own names ("disk12", "disk12s1") are no words of the user's.
bool namesAProgramDevice(const std::string& text) {
  static const std::regex name("(^|[^A-Za-z])disk[0-9]+");
  return std::regex_search(text, name);
}

// The loop devices an image file is attached to now, as losetup lists them.
std::string loopsOf(const std::string& image) { return RunSystemProgram("losetup", {"-j", image}); }

class MainWindowOnRealDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = WhyNoLoopDevices(); !why.empty()) GTEST_SKIP() << why;
    Globals::InstallIntoProgramShells(TOVRIN_BUNDLE_DIR);
    // A message the test does not expect counts as cancelled, and shows in `asked`.
    seam_ = std::make_unique<fw::DialogSeam>();
    window_ = ShowMainWindowInFront();
    ASSERT_TRUE(window_);
  }

  void TearDown() override {
    if (window_) {
      window_->DriveArbiter.SetMode(fw::TimerMode::Off);
      delete window_;
    }
    // What quitting does: the images the window attached are detached.
    AttachedImages::DetachAll();
    seam_.reset();
    gDriveFunctions::gDrives.reset();
  }

  std::string scratchPath(const std::string& name) const {
    return (scratch_.path() + "/").toStdString() + name;
  }

  // Chooses a menu item as the user does: in the window's own menu bar,
  // from the menu with that caption.
  void choose(const QString& menuCaption, const std::string& itemName) {
    QMenuBar* bar = window_->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    for (QAction* menuAction : bar->actions()) {
      if (!menuAction->menu() || menuAction->text().remove('&') != menuCaption) continue;
      for (QAction* item : menuAction->menu()->actions()) {
        if (item->objectName().toStdString() != itemName) continue;
        ASSERT_TRUE(item->isEnabled()) << itemName;
        item->trigger();
        return;
      }
    }
    FAIL() << "no item " << itemName << " in the " << menuCaption.toStdString() << " menu";
  }

  // File > Attach Disk Image, the open dialog answered with `image`; the
  // messages it showed.
  std::vector<std::string> attachThroughTheMenu(const std::string& image) {
    const size_t before = seam_->asked.size();
    seam_->Queue(fw::DialogKind::OpenFile, image);
    choose("File", "FileAttachDiskImage");
    std::vector<std::string> messages;
    for (size_t i = before; i < seam_->asked.size(); ++i)
      if (seam_->asked[i].kind == fw::DialogKind::Message) messages.push_back(seam_->asked[i].text);
    return messages;
  }

  void photograph(int page, const QString& name) {
    window_->PagePanel1->SetValue(page);
    EXPECT_TRUE(Photograph(*window_, "real", name)) << page;
  }

  QTemporaryDir scratch_;
  std::unique_ptr<fw::DialogSeam> seam_;
  Window1* window_ = nullptr;
};

}  // namespace

TEST_F(MainWindowOnRealDevices, ListsTheMountedImageFollowsAnAttachedOneAndRescans) {
  const MountedFatImage fixture(scratch_.path());
  ASSERT_TRUE(fixture.made && fixture.mounted)
      << "could not mount " << fixture.image << " on " << fixture.loop;
  const std::string laterImage = scratchPath("attached later.img");
  ASSERT_EQ(RunBash("'" + std::string(TOVRIN_SOURCE_DIR) +
                    "/tests/fixtures/make_fat_image.sh' fat12 '" + laterImage + "' && echo made"),
            "made\n");
  const platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  const std::vector<std::string> disks = platform::DisksOfImage(paths, fixture.image);
  ASSERT_EQ(disks.size(), 1u);
  const std::string disk = disks[0];

  // The mounted FAT volume: the Recover and Explore lists as a volume, the Salvage list as a disk.
  ASSERT_TRUE(runEventsUntil([&] { return contains(window_->drive1, disk); }, kListedWithinMs))
      << disk << " never listed";
  EXPECT_TRUE(contains(window_->drive0, disk));
  EXPECT_TRUE(contains(window_->drive2, disk));
  window_->PagePanel1->SetValue(1);
  window_->PopupMenu1[0]->SetListIndex(rowOf(window_->drive0, disk));
  EXPECT_TRUE(window_->PushB[0]->isEnabled());
  for (int page = 0; page < 4; ++page) photograph(page, QString("page%1").arg(page));

  // File > Attach Disk Image: no message.
  EXPECT_EQ(attachThroughTheMenu(laterImage), std::vector<std::string>{});
  ASSERT_EQ(AttachedImages::AttachedDisks().size(), 1u);
  const std::string attached = AttachedImages::AttachedDisks()[0];
  // No rescan: the watcher's next tick (every 3 s) starts the build that lists it.
  EXPECT_TRUE(runEventsUntil(
      [&] { return contains(window_->drive1, attached) && contains(window_->drive2, attached); },
      kListedWithinMs))
      << attached << " not listed";
  photograph(3, "page3-after-attach");

  // File > Rescan: a new build and refill, which lists both again.
  const int refills = window_->CompletedRefills();
  choose("File", "FileRescan");
  EXPECT_TRUE(
      runEventsUntil([&] { return window_->CompletedRefills() > refills; }, kListedWithinMs));
  EXPECT_TRUE(contains(window_->drive1, disk) && contains(window_->drive1, attached));

  // The same file once more: refused, with the disk it is attached as.
  const std::vector<std::string> refused = attachThroughTheMenu(laterImage);
  EXPECT_EQ(AttachedImages::AttachedDisks().size(), 1u);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_TRUE(has(refused[0], "/dev/loop")) << refused[0];
  EXPECT_FALSE(namesAProgramDevice(refused[0])) << refused[0];
}

TEST_F(MainWindowOnRealDevices, AnAttachedImageShowsItsFileNodeSizeAndLabelAndTypingSelectsIt) {
  if (RunBash("command -v sfdisk mkfs.vfat | wc -l") != "2\n")
    GTEST_SKIP() << "sfdisk and mkfs.vfat are needed (packages fdisk, dosfstools)";
  // A card's image: an MBR with one FAT32 partition labelled HOLIDAY.
  const std::string image = scratchPath("camera card 2019.img");
  ASSERT_EQ(RunBash("'" + std::string(TOVRIN_SOURCE_DIR) + "/tests/fixtures/make_card_image.sh' '" +
                    image + "' HOLIDAY && echo made"),
            "made\n");

  EXPECT_EQ(attachThroughTheMenu(image), std::vector<std::string>{});
  ASSERT_EQ(AttachedImages::AttachedDisks().size(), 1u);
  const std::string disk = AttachedImages::AttachedDisks()[0];
  const std::string partition = disk + "s1";
  ASSERT_TRUE(runEventsUntil(
      [&] { return contains(window_->drive1, disk) && contains(window_->drive2, partition); },
      kListedWithinMs))
      << disk << " not listed";
  const auto diskNow = DeviceNow(disk), partitionNow = DeviceNow(partition);
  ASSERT_TRUE(diskNow && partitionNow) << disk << " or " << partition << " is not listed";
  const std::string node = platform::KernelNodePath(*diskNow);
  const std::string partitionNode = platform::KernelNodePath(*partitionNow);
  ASSERT_TRUE(node.starts_with("/dev/loop")) << node;
  const std::string size = gVarnholtGlobals1::Str_FormatByteCount(40.0 * 1024 * 1024);

  // The rows: a row's text is what it shows, and typing looks for it.
  const std::string diskRow = window_->PopupMenu1[1]->Cell(rowOf(window_->drive1, disk), 0);
  EXPECT_TRUE(diskRow.starts_with("camera card 2019.img ")) << diskRow;
  EXPECT_TRUE(has(diskRow, node)) << diskRow;
  EXPECT_TRUE(has(diskRow, size)) << diskRow;
  const std::string volumeRow = window_->PopupMenu1[2]->Cell(rowOf(window_->drive2, partition), 0);
  EXPECT_TRUE(volumeRow.starts_with("HOLIDAY ")) << volumeRow;
  EXPECT_TRUE(has(volumeRow, partitionNode)) << volumeRow;
  for (const std::string& row : {diskRow, volumeRow}) EXPECT_FALSE(namesAProgramDevice(row)) << row;
  EXPECT_TRUE(has(volumeRow, "Available: not known while not mounted")) << volumeRow;

  // The information panel of the disk names its file, node and size.
  const gDriveTypeValuePtr record = AsDriveRecord(gDriveFunctions::gDrives->GetItem(disk));
  ASSERT_TRUE(record);
  const std::vector<std::string> panel = record->PanelLines();
  EXPECT_EQ(panel[1], "camera card 2019.img");
  EXPECT_EQ(panel[2], node);
  EXPECT_EQ(panel[3], "Total Size " + size);
  EXPECT_EQ(panel[4], "Disk Image - " + image);
  QImage picture(500, 100, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    fw::Graphics g(&picture);
    record->DrawData(g);
  }
  const QString photos = QString(TOVRIN_BINARY_DIR) + "/screenshots/mainwindow/real";
  QDir().mkpath(photos);
  EXPECT_TRUE(picture.save(photos + "/image-panel.png"));

  // Typing the start of the file name selects its row in the Salvage list.
  window_->PagePanel1->SetValue(2);
  fw::ListBox* salvageList = window_->PopupMenu1[1];
  salvageList->SetListIndex(-1);
  salvageList->setFocus();
  QTest::keyClicks(salvageList, "camera card");
  EXPECT_EQ(salvageList->ListIndex(), rowOf(window_->drive1, disk));
  EXPECT_TRUE(window_->PushB[1]->isEnabled());
  photograph(2, "typed-image-name");
  photograph(3, "attached-image-rows");
}

TEST_F(MainWindowOnRealDevices, AnEmptyFileAndAPictureLeaveNoLoopDeviceAndSayWhy) {
  const std::string empty = scratchPath("empty.img");
  ASSERT_EQ(RunBash("touch '" + empty + "' && echo made"), "made\n");
  const std::string picture = scratchPath("photo.jpg");
  QImage pixels(160, 120, QImage::Format_RGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < pixels.height(); ++y)
    for (int x = 0; x < pixels.width(); ++x) pixels.setPixel(x, y, random.generate());
  ASSERT_TRUE(pixels.save(QString::fromStdString(picture), "JPG", 60));

  // The empty file is refused before anything is attached.
  const std::vector<std::string> refused = attachThroughTheMenu(empty);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0],
            "This file holds no disk image: it is empty. Choose the image file of a disk, a "
            "memory card or a partition.");
  EXPECT_EQ(loopsOf(empty), "");
  EXPECT_TRUE(AttachedImages::AttachedDisks().empty());

  // The picture is attached (its bytes may be read), and the user is told
  // that no volume is on it.
  const std::vector<std::string> told = attachThroughTheMenu(picture);
  ASSERT_EQ(AttachedImages::AttachedDisks().size(), 1u);
  const std::string disk = AttachedImages::AttachedDisks()[0];
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].starts_with("No partition table and no volume were found on this file."))
      << told[0];
  EXPECT_TRUE(has(told[0], "/dev/loop") && !namesAProgramDevice(told[0])) << told[0];
  for (const std::string& message : {refused[0], told[0]}) EXPECT_FALSE(has(message, "hdid"));
  ASSERT_TRUE(runEventsUntil([&] { return contains(window_->drive1, disk); }, kListedWithinMs));
  EXPECT_TRUE(
      window_->PopupMenu1[1]->Cell(rowOf(window_->drive1, disk), 0).starts_with("photo.jpg"));

  // Quitting detaches it.
  window_->DriveArbiter.SetMode(fw::TimerMode::Off);
  AttachedImages::DetachAll();
  EXPECT_EQ(loopsOf(picture), "");
  EXPECT_TRUE(AttachedImages::AttachedDisks().empty());
}

// While a row is selected, an image is attached and another detached (as a
// user does at a terminal): the selection stays on its device, the rows that
// stay keep their order, every list is in the order of the kernel's nodes,
// and nothing the user reads names a device by the program's own names.
TEST_F(MainWindowOnRealDevices, TheSelectionAndTheRowsStayPutWhileImagesComeAndGo) {
  // The test's loop devices are detached however it ends.
  struct Loops : std::vector<std::string> {
    ~Loops() {
      for (const std::string& loop : *this) RunSystemProgram("losetup", {"-d", loop});
    }
  } loops;
  const auto attach = [&](const std::string& name) {
    const std::string image = scratchPath(name);
    EXPECT_EQ(RunBash("'" + std::string(TOVRIN_SOURCE_DIR) + "/tests/fixtures/make_fat_image.sh' fat12 '" +
                      image + "' && echo made"),
              "made\n");
    std::string loop = RunSystemProgram("losetup", {"-r", "-f", "--show", image});
    const auto device = DeviceNow(loop.substr(loop.rfind('/') + 1));
    loops.push_back(loop);
    return device ? device->bsdName : std::string();
  };
  const std::string first = attach("first.img"), kept = attach("kept.img");
  ASSERT_FALSE(first.empty() || kept.empty());
  ASSERT_TRUE(runEventsUntil(
      [&] { return contains(window_->drive1, first) && contains(window_->drive1, kept); },
      kListedWithinMs));
  fw::ListBox* salvageList = window_->PopupMenu1[1];
  salvageList->SetListIndex(rowOf(window_->drive1, kept));
  const std::vector<std::string> before = window_->drive1;

  const std::string later = attach("later.img");
  RunSystemProgram("losetup", {"-d", loops.front()});
  loops.erase(loops.begin());
  ASSERT_TRUE(runEventsUntil(
      [&] { return contains(window_->drive1, later) && !contains(window_->drive1, first); },
      kListedWithinMs))
      << later << " not listed, or " << first << " still listed";

  // The selection is on its device, wherever its row went.
  ASSERT_GE(salvageList->ListIndex(), 0);
  EXPECT_EQ(window_->drive1[static_cast<size_t>(salvageList->ListIndex())], kept);
  // The rows that stayed are in the order they had.
  std::vector<std::string> stayed, stayedBefore;
  for (const std::string& name : window_->drive1)
    if (contains(before, name)) stayed.push_back(name);
  for (const std::string& name : before)
    if (contains(window_->drive1, name)) stayedBefore.push_back(name);
  EXPECT_EQ(stayed, stayedBefore);
  // The disks in the order of the kernel's nodes (loop2 before loop10).
  std::vector<std::string> nodes;
  for (const std::string& name : window_->drive1)
    if (const auto device = DeviceNow(name)) nodes.push_back(device->kernelName);
  const auto numbered = [](const std::string& node) {
    const size_t digits = node.find_first_of("0123456789");
    return std::pair{node.substr(0, digits),
                     digits == std::string::npos ? -1L : std::stol(node.substr(digits))};
  };
  for (size_t i = 1; i < nodes.size(); ++i) {
    if (numbered(nodes[i - 1]).first == numbered(nodes[i]).first) {
      EXPECT_LE(numbered(nodes[i - 1]).second, numbered(nodes[i]).second)
          << nodes[i - 1] << " before " << nodes[i];
    }
  }

  // What the user reads: every row of the three lists, the information
  // panels of the test's devices, and the window's texts.
  for (fw::ListBox* list : window_->PopupMenu1)
    for (int row = 0; row < list->ListCount(); ++row)
      EXPECT_FALSE(namesAProgramDevice(list->Cell(row, 0))) << list->Cell(row, 0);
  for (const std::string& name : {kept, later}) {
    if (const gDriveTypeValuePtr record = AsDriveRecord(gDriveFunctions::gDrives->GetItem(name))) {
      for (const std::string& line : record->PanelLines())
        EXPECT_FALSE(namesAProgramDevice(line)) << line;
    }
  }
  for (const fw::StaticText* text : window_->findChildren<fw::StaticText*>())
    EXPECT_FALSE(namesAProgramDevice(text->Text())) << text->Text();
  for (const auto& asked : seam_->asked) EXPECT_FALSE(namesAProgramDevice(asked.text)) << asked.text;
}
