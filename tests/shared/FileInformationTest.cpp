#include "base/Text.h"
#include "base/Crc32.h"
#include "shared/FileInformation.h"
#include "shared/ProgramState.h"

#include <QIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "base/ScopeGuard.h"
#include "framework/Canvas.h"
#include "shared/MountedVolumes.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/FakeSystem.h"
#include "tests/shared/BundleResources.h"

namespace g = gVarnholtGlobals1;
namespace fsi = VarnholtGlobals_FileSystem1;
namespace fs = std::filesystem;

namespace {

class FileInformationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::PictureStore::setFolder(kResources);
    g::cr = "\r";
    g::colon = " : ";
    g::space = " ";
  }
  void TearDown() override { fw::PictureStore::setFolder({}); }
  fs::path root() const { return folder.path().toStdString(); }
  // The texts once the volume's device has answered, or once the wait for
  // its first answer is over (painting never waits for it).
  static fsi::InformationTexts settledTexts(const fs::path& item) {
    fsi::InformationTexts texts = fsi::FS_InformationTexts(fw::FolderItem(item), 0);
    for (int look = 0; look < 500 && texts.volume && texts.volume->awaited; ++look) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      texts = fsi::FS_InformationTexts(fw::FolderItem(item), 0);
    }
    return texts;
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(root() / name, std::ios::binary) << bytes;
  }
  QTemporaryDir folder;
};

TEST(Crc32, IsTheStandardReflectedCrc) {
  EXPECT_EQ(CRC_32OfStrMBS("123456789"), 0xCBF43926u);
  EXPECT_EQ(CRC_32OfStrMBS(""), 0u);
}

TEST_F(FileInformationTest, NoteOfAFileListsFifteenPropertiesBetweenEmptyLines) {
  write("notes.txt", "123456789");
  const std::string note = g::Str_NoteFile(fw::FolderItem(root() / "notes.txt"));
  const auto lines = tovrin::Split(note, "\r");
  ASSERT_EQ(lines.size(), 18u)
      << note;  // empty first line, 15 properties, empty last line, after the last CR
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Name : notes.txt");
  EXPECT_EQ(lines[4], "Header : 123456789");
  EXPECT_EQ(lines[5], "CRC : CBF43926");
  EXPECT_EQ(lines[6], "Data Size : 9");
  EXPECT_EQ(lines[7], "Resource Size : 0");
  EXPECT_EQ(lines[11], "Absolute Path : " + (root() / "notes.txt").string());
  EXPECT_TRUE(lines[14].starts_with("Permissions : ")) << lines[14];
  EXPECT_EQ(lines[15], "Finder Flags : 0");
  EXPECT_EQ(lines[16], "");
}

TEST_F(FileInformationTest, NoteOfAFolderCountsItsItemsAndHasNoHeader) {
  fs::create_directory(root() / "Pictures");
  write("Pictures/a", "");
  write("Pictures/.b", "");
  const auto lines = tovrin::Split(g::Str_NoteFile(fw::FolderItem(root() / "Pictures")), "\r");
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[4], "Header : ");
  EXPECT_EQ(lines[5], "CRC : 00000000");
  EXPECT_EQ(lines[6], "Count : 2");
  EXPECT_EQ(tovrin::InStr(g::Str_NoteFile(fw::FolderItem(root() / "Pictures")), "Data Size"), 0u);
}

TEST_F(FileInformationTest, HeaderHoldsAtMost32BytesAndACarriageReturnBreaksItsLine) {
  write("long", std::string(40, 'x'));
  write("cr", "a\rb");
  EXPECT_EQ(tovrin::Split(g::Str_NoteFile(fw::FolderItem(root() / "long")), "\r")[4],
            "Header : " + std::string(32, 'x'));
  const auto lines = tovrin::Split(g::Str_NoteFile(fw::FolderItem(root() / "cr")), "\r");
  EXPECT_EQ(lines[4], "Header : a");
  EXPECT_EQ(lines[5], "b");
}

TEST_F(FileInformationTest, IconsFallBackToTheProgramsPicturesAndMissingItemsHaveNone) {
  QIcon::setThemeSearchPaths({});
  QIcon::setFallbackSearchPaths({});
  QIcon::setThemeName("no-theme");
  write("file", "x");
  EXPECT_EQ(fsi::FS_GetIconImage(fw::FolderItem(root() / "missing"), 128), nullptr);
  EXPECT_EQ(fsi::FS_GetIconMask(std::nullopt, 128), nullptr);
  EXPECT_EQ(fsi::FS_GetIconImage(fw::FolderItem(root() / "file"), 32),
            fw::PictureStore::get("icondocument"));
  EXPECT_EQ(fsi::FS_GetIconMask(fw::FolderItem(root() / "file"), 32),
            fw::PictureStore::get("icondocumentmask"));
  EXPECT_EQ(fsi::FS_GetIconImage(fw::FolderItem(root()), 32), fw::PictureStore::get("iconfolder"));
  EXPECT_EQ(fsi::FS_GetIconMask(fw::FolderItem(root()), 32),
            fw::PictureStore::get("iconfoldermask"));
}

// The colour of the darkest pixel in the text area of a panel.
QColor textColour(const fw::Picture& panel) {
  QColor darkest(Qt::white);
  for (int y = 5; y < 60; ++y)
    for (int x = 86; x < panel.Width(); ++x) {
      const QColor c(panel.pixels().pixel(x, y));
      if (c.lightness() < darkest.lightness()) darkest = c;
    }
  return darkest;
}

TEST_F(FileInformationTest, HiddenItemsAreGreyAndOthersBlack) {
  write("shown", "x");
  write(".hidden", "x");
  fw::Picture shown(400, 110), hidden(400, 110);
  fw::Graphics a = shown.graphics(), b = hidden.graphics();
  fsi::FS_DrawData(fw::FolderItem(root() / "shown"), a, 0);
  fsi::FS_DrawData(fw::FolderItem(root() / ".hidden"), b, 3);
  EXPECT_EQ(textColour(shown), QColor(0, 0, 0));
  EXPECT_EQ(textColour(hidden), QColor(128, 128, 128));
  fw::Picture nothing(400, 110);
  fw::Graphics c = nothing.graphics();
  fsi::FS_DrawData(fw::FolderItem(root() / "missing"), c, 0);
  EXPECT_EQ(textColour(nothing), QColor(Qt::white));
}

TEST_F(FileInformationTest, UsageBarFillsByTheFlooredPercentage) {
  const QColor green(60, 170, 70), grey(175, 175, 175);
  auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) < 30;
  };
  const struct {
    uint64_t total;
    double free;
    int filled;
    bool leftGreen, rightGreen;
  } rows[] = {
      {1000, 1000, 0, false, false},  // unused
      {1000, 0, 271, true, true},     // full
      {1000, 621, 100, true, false},  // 37.9 % shows 37 %
      {0, 0, 0, false, false},        // an empty volume: no division by zero
  };
  for (const auto& row : rows) {
    fw::Picture panel(400, 110);  // bar width 271
    fw::Graphics g = panel.graphics();
    fsi::FS_DrawUsageBar(g, row.total, row.free);
    const QImage& out = panel.pixels();
    EXPECT_EQ(near(out.pixel(95, 90), green), row.leftGreen) << row.total << "/" << row.free;
    EXPECT_EQ(near(out.pixel(104 + 271 + 5, 90), green), row.rightGreen)
        << row.total << "/" << row.free;
    if (row.filled > 0) {
      EXPECT_TRUE(near(out.pixel(104 + row.filled - 2, 90), green));
    }
    if (row.filled < 271) {
      EXPECT_TRUE(near(out.pixel(104 + row.filled + 2, 90), grey));
    }
  }
  // A panel narrower than the bar needs draws it at its least width, its
  // two ends side by side; a negative width would draw the right end over
  // the left and the middle pieces mirrored.
  fw::Picture narrow(110, 110), least(129, 110);
  fw::Graphics narrowGraphics = narrow.graphics(), leastGraphics = least.graphics();
  fsi::FS_DrawUsageBar(narrowGraphics, 1000, 500);
  fsi::FS_DrawUsageBar(leastGraphics, 1000, 500);
  EXPECT_EQ(narrow.pixels(), least.pixels().copy(0, 0, 110, 110));
}

TEST(FileInformationVolumeLine, TakesTheDevicesSizeWhereTheVolumeReportsNone) {
  g::colon = " : ";
  g::space = " ";
  const struct {
    fsi::VolumeSpace space;
    const char* line;
  } cases[] = {
      {{31838 * 512ull, 31674 * 512.0, 16 << 20}, "Total Size 15.5 MB : Free Space : 15.5 MB"},
      // A FUSE mount that reports no size: the device's, and its free space is not known.
      {{0, 0, 16 << 20}, "Total Size 16.0 MB : Free Space : not known"},
      {{0, 0, 0}, "Total Size not known : Free Space : not known"},
      // A volume whose device, busy or failing, has not answered yet.
      {{0, 0, 0, false}, "Total Size not known : Free Space : not answering (busy or failing)"},
      // One whose device's first answer is still awaited.
      {{0, 0, 0, false, true}, "Total Size not known yet : Free Space : not known yet"},
  };
  for (const auto& c : cases) EXPECT_EQ(fsi::FS_VolumeLine(c.space), c.line);
}

TEST_F(FileInformationTest, ADateAFileSystemDoesNotKeepIsLeftOut) {
  write("old", "x");
  write("new", "x");
  ASSERT_EQ(RunBash("touch -m -d @0 '" + (root() / "old").string() + "' && echo done"), "done\n");
  const fsi::InformationTexts old = fsi::FS_InformationTexts(fw::FolderItem(root() / "old"), 0);
  const fsi::InformationTexts fresh = fsi::FS_InformationTexts(fw::FolderItem(root() / "new"), 0);
  ASSERT_EQ(fresh.lines.size(), 3u);
  EXPECT_NE(fresh.lines[1].find(" : "), std::string::npos) << "creation and modification";
  ASSERT_EQ(old.lines.size(), 3u);
  EXPECT_EQ(old.lines[1].find(" : "), std::string::npos) << "only the creation date";
  EXPECT_EQ(old.lines[1], fresh.lines[1].substr(0, fresh.lines[1].find(" : ")));
  EXPECT_EQ(old.lines[0], "old  : Total Size 1 Bytes");
  EXPECT_EQ(old.lines[2], (root() / "old").string());
  EXPECT_EQ(old.volumeLine, "");
}

// A card's FAT volume mounted through FUSE (which keeps no dates on its
// root): the name alone on the first line, no date of 1970, and the sizes on
// the volume's own line, below the other lines.
TEST_F(FileInformationTest, AVolumeMountedThroughFuseShowsItsNameSizesAndNoPlaceholder) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  if (RunBash("command -v losetup fusefat mkfs.vfat | wc -l") != "3\n")
    GTEST_SKIP() << "losetup, fusefat and mkfs.vfat are needed";
  const std::string image = (root() / "card.img").string(), card = (root() / "TRIALCARD").string();
  const std::string loop = RunBash("set -e; mkfs.vfat -C -F 16 '" + image +
                                   "' 16000 >/dev/null; losetup -r -f --show '" + image + "'");
  ASSERT_TRUE(loop.starts_with("/dev/loop")) << loop;
  const std::string node = loop.substr(0, loop.size() - 1);
  fs::create_directory(card);
  const bool mounted = RunBash("fusefat -o ro,fsname=" + node + " " + node + " '" + card +
                               "' >/dev/null 2>&1 && echo mounted") == "mounted\n";
  g::ForgetMountedVolumes();  // as the device watcher does when the mounts change
  const fsi::InformationTexts texts = settledTexts(card);
  fw::Picture panel(500, 100);
  fw::Graphics g = panel.graphics();
  g.setForeColor(Qt::white);
  g.FillRect(0, 0, 500, 100);
  fsi::FS_DrawData(fw::FolderItem(card), g, 0);
  const fs::path shots = fs::path(TOVRIN_BINARY_DIR) / "screenshots";
  fs::create_directories(shots);
  panel.pixels().save(QString::fromStdString((shots / "fuse-volume-panel.png").string()));
  RunBash("fusermount -u '" + card + "'; losetup -d " + node);
  ASSERT_TRUE(mounted);

  ASSERT_EQ(texts.lines.size(), 2u) << "name and path: the root keeps no dates";
  EXPECT_EQ(texts.lines[0], "TRIALCARD");  // no "Total Size (5)"
  EXPECT_EQ(texts.lines[1], card);
  EXPECT_EQ(texts.volumeLine.rfind("Total Size 15.", 0), 0u) << texts.volumeLine;
}

// The kernel's FAT driver counts a FAT16 volume's free space by reading its
// table the first time it is asked. With that read held (as by another run's
// reads of a busy card), the panel is drawn without waiting and, once the
// wait for the device is over, says the volume does not answer; once the
// device answers, it shows the sizes.
// (FAT through FUSE reads the table as it mounts: it never waits here.)
TEST_F(FileInformationTest, APanelOfAVolumeWhoseDeviceIsHeldDrawsAtOnceAndShowsItsSizesLater) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  const std::string image = (root() / "held.img").string(), card = (root() / "HELD").string();
  // Its table far from the start, beyond what mounting reads (and reads ahead).
  ASSERT_EQ(RunBash("mkfs.vfat -C -F 16 -R 8192 '" + image + "' 16000 >/dev/null && echo made"),
            "made\n");
  FailingDisk disk(image, {}, root(), FailingDisk::Stretch{4 << 20, 64 << 10});
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  disk.Release();  // mounting reads what it needs
  fs::create_directory(card);
  if (RunBash("mount -t vfat -o ro " + disk.loop() + " '" + card + "' 2>/dev/null && echo mounted") !=
      "mounted\n")
    GTEST_SKIP() << "no kernel FAT driver";
  g::ForgetMountedVolumes();
  const tovrin::ScopeGuard unmount([&] {
    disk.Release();
    RunBash("umount -l '" + card + "'");
  });
  disk.Hold();  // the count of free space waits for the device from here on

  fw::Picture panel(500, 100);
  fw::Graphics g = panel.graphics();
  fsi::FS_DrawData(fw::FolderItem(card), g, 0);
  EXPECT_FALSE(fsi::FS_InformationTexts(fw::FolderItem(card), 0).volume->answered)
      << "the device has not answered";
  EXPECT_EQ(textColour(panel), QColor(0, 0, 0)) << "the panel is drawn meanwhile";
  EXPECT_EQ(settledTexts(card).volumeLine,
            "Total Size not known : Free Space : not answering (busy or failing)");

  disk.Release();
  fsi::InformationTexts texts;
  for (int look = 0; look < 200 && !(texts.volume && texts.volume->answered); ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    texts = fsi::FS_InformationTexts(fw::FolderItem(card), 0);
  }
  EXPECT_EQ(texts.volumeLine.find("not "), std::string::npos) << texts.volumeLine;
  fsi::FS_DrawData(fw::FolderItem(card), g, 0);
  EXPECT_TRUE(fsi::FS_InformationTexts(fw::FolderItem(card), 0).volume->answered)
      << "every fact was read";
}

// A window's panel never waits for its volume's device: its first paint, the
// device fast as it is here, says the facts are not known yet, and the panel
// is painted again once the device answers, with nothing else asking.
TEST_F(FileInformationTest, APanelsFirstPaintWaitsForNoDeviceAndTheAnswerPaintsItAgain) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  const std::string volume = (root() / "RAMCARD").string();
  fs::create_directory(volume);
  ASSERT_EQ(RunBash("mount -t tmpfs -o size=4m tmpfs '" + volume + "' && echo mounted"),
            "mounted\n");
  const tovrin::ScopeGuard unmount([&] { RunBash("umount -l '" + volume + "'"); });
  g::ForgetMountedVolumes();  // as the device watcher does when the mounts change

  fw::Canvas panel;
  std::vector<std::string> painted;  // the volume line of each paint
  panel.Paint = [&](fw::Graphics& g) {
    painted.push_back(fsi::FS_InformationTexts(fw::FolderItem(volume), 0, &panel).volumeLine);
    fsi::FS_DrawData(fw::FolderItem(volume), g, 0, &panel);
  };
  panel.resize(500, 100);
  panel.show();
  const auto sizesPainted = [&] {
    return !painted.empty() && painted.back() == "Total Size 4.0 MB : Free Space : 4.0 MB";
  };
  EXPECT_TRUE(runEventsUntil(sizesPainted)) << painted.size() << " paints, none with the sizes";
  ASSERT_GE(painted.size(), 2u);
  EXPECT_EQ(painted.front(), "Total Size not known yet : Free Space : not known yet");
}

TEST_F(FileInformationTest, AVolumeWithoutSizeShowsItsTextAndAnUnusedBar) {
  // /proc is a mount point that reports no blocks at all.
  EXPECT_EQ(settledTexts("/proc").volumeLine, "Total Size not known : Free Space : not known");
  fw::Picture panel(400, 110);
  fw::Graphics g = panel.graphics();
  fsi::FS_DrawData(fw::FolderItem("/proc"), g, 0);
  EXPECT_EQ(textColour(panel), QColor(0, 0, 0)) << "the text is drawn";
  const QColor leftEnd(panel.pixels().pixel(95, 90)), grey(175, 175, 175);
  EXPECT_LT(std::abs(leftEnd.red() - grey.red()) + std::abs(leftEnd.green() - grey.green()), 30)
      << "the bar shows as unused";
}

}  // namespace
