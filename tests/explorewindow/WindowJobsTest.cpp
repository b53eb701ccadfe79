// The explore window's jobs driven through the window itself: its buttons,
// its list selection and its close, with the real block-map tool, scanner
// and copy tool reading image files that stand for devices of a made-up
// machine, through the fake sudo. The card is a FAT volume holding pictures
// of known bytes, some of them deleted; the large disk holds nothing and is
// scanned byte by byte, so that its scan lasts.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "devices/DriveState.h"
#include "formats/CustomTypesFile.h"
#include "formats/PellmarFormatsWindow.h"
#include "formats/SalvageState.h"
#include "framework/ClosedShellEnding.h"
#include "framework/DialogSeam.h"
#include "platform/ToolDevice.h"
#include "explore/ExploreTexts.h"
#include "base/CutName.h"
#include "explore/PellmarWindow.h"
#include "explore/SalvageTexts.h"
#include "base/ScopeGuard.h"
#include "toolruns/EndingNotes.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"
#include "shared/ProgramState.h"
#include "tests/explorewindow/PictureCardMachine.h"
#include "tests/framework/TempFolder.h"
#include "tests/privileged/Support.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailingCard.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/Processes.h"
#include "tests/support/SamplePictures.h"
#include "tests/support/WholeFile.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;
using explore::PellmarWindow;
using Job = PellmarWindow::Job;

namespace {

constexpr const char* kLargeDisk = "disk7";  // sdd: nothing on it
constexpr uint64_t kLargeBytes = uint64_t{4} << 30;
constexpr int kToolLimitMs = 120000;

using Range = std::pair<uint64_t, uint64_t>;  // start, length

class WindowJobs : public PictureCardMachine {
 protected:
  void SetUp() override {
    PictureCardMachine::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    system.addDisk("sdd", 7, "8:48", kLargeBytes / 512, true, false);
    const fs::path large = fs::path(system.paths().devRoot) / "sdd";
    std::ofstream(large).close();
    fs::resize_file(large, kLargeBytes);  // sparse
    addRecord(kLargeDisk, kLargeBytes);
  }

  std::set<Range> found(const PellmarWindow& w) const {
    std::set<Range> ranges;
    for (size_t i = 0; i < w.store.size(); ++i)
      ranges.insert({w.store.StartAt(i), w.store.LengthAt(i)});
    return ranges;
  }
  std::set<Range> pictureRanges(bool deletedOnly) const {
    std::set<Range> ranges;
    for (const CardPicture& picture : pictures)
      if (picture.deleted || !deletedOnly) ranges.insert({picture.start, picture.bytes.size()});
    return ranges;
  }
  // Processes of this test's tools: their command lines name its bundle. A
  // process may end while it is looked at.
  std::vector<std::string> toolProcesses() const {
    const std::string bundle = (folder / "bundle").string();
    std::vector<std::string> running;
    std::error_code error;
    for (fs::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string pid = entry->path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      const int fd = ::open((entry->path() / "cmdline").c_str(), O_RDONLY);
      if (fd < 0) continue;
      std::string line(4096, '\0');
      const ssize_t got = ::read(fd, line.data(), line.size());
      ::close(fd);
      line.resize(got > 0 ? static_cast<size_t>(got) : 0);
      std::replace(line.begin(), line.end(), '\0', ' ');
      if (line.find(bundle) != std::string::npos) running.push_back(pid + ": " + line);
    }
    return running;
  }
  // A disk of the machine whose node is the failing disk's loop device: its
  // name. Each of a test's failing disks is listed under a number of its own
  // (`nth`, from 0).
  std::string listLoop(const FailingDisk& disk, uint64_t bytes, unsigned nth = 0) {
    struct stat loop {};
    EXPECT_EQ(::stat(disk.loop().c_str(), &loop), 0);
    const std::string number =
        std::to_string(major(loop.st_rdev)) + ":" + std::to_string(minor(loop.st_rdev));
    system.addDisk(listedName(nth), 8 + nth, number, bytes / 512, true, true);
    EXPECT_EQ(::mknod(listedLoopNode(nth).c_str(), S_IFBLK | 0600, loop.st_rdev), 0)
        << listedLoopNode(nth);
    const std::string name = "disk" + std::to_string(8 + nth);
    addRecord(name, bytes);
    return name;
  }
  // The kernel's name of the `nth` disk listLoop made, and its node, which the tools open.
  static std::string listedName(unsigned nth) {
    return "sd" + std::string(1, static_cast<char>('e' + nth));
  }
  fs::path listedLoopNode(unsigned nth = 0) const {
    return fs::path(system.paths().devRoot) / listedName(nth);
  }
  // Starts a byte-by-byte scan of the large disk and waits until its tool runs.
  void startLastingScan(PellmarWindow& w) {
    w.RadioButton1[1]->SetValue(true);
    w.RadioButton2[1]->SetValue(true);
    w.PushButton3->click();
    ASSERT_TRUE(w.scan.Running());
    ASSERT_TRUE(runEventsUntil([this] { return !toolProcesses().empty(); }, kToolLimitMs));
  }
};

class ExploreScanWindow : public WindowJobs {};
class ExploreFormatsButton : public WindowJobs {};
class ExplorePreviewWindow : public WindowJobs {};
class ExploreSalvageWindow : public WindowJobs {};
// Copies from a failing disk: what is kept, how it is named and counted.
class PartialCopiesExplore : public WindowJobs {};

TEST_F(ExploreScanWindow, TheScanButtonScansAndFillsTheResultsList) {
  PellmarWindow& w = open(kCard);
  struct Case {
    int extent;  // RadioButton1: free space, entire device
    std::set<Range> wanted;
  };
  for (const Case& c : {Case{0, pictureRanges(true)}, Case{1, pictureRanges(false)}}) {
    SCOPED_TRACE(c.extent == 0 ? "free space" : "entire device");
    seam->asked.clear();
    w.RadioButton1[c.extent]->SetValue(true);
    w.PushButton3->click();
    ASSERT_TRUE(w.scan.Running());
    EXPECT_EQ(w.RunningJob(), Job::Scan);
    EXPECT_TRUE(w.pProgress);
    EXPECT_FALSE(w.PushButton3->isEnabled());
    ASSERT_TRUE(runEventsUntil([&] { return !w.scan.Running(); }, kToolLimitMs));
    ASSERT_EQ(messages().size(), 2u) << (messages().empty() ? "" : messages()[0]);
    EXPECT_EQ(messages()[0], L::kCaption_Completed());
    EXPECT_EQ(messages()[1], L::kText_SalvageSaveResults());
    const std::set<Range> ranges = found(w);
    if (c.extent == 0)
      EXPECT_EQ(ranges, c.wanted) << "every deleted picture at its range, nothing allocated";
    else
      EXPECT_TRUE(std::includes(ranges.begin(), ranges.end(), c.wanted.begin(), c.wanted.end()));
    EXPECT_EQ(w.RunningJob(), Job::None);
    EXPECT_FALSE(w.Executing());
    EXPECT_FALSE(w.pProgress);
    EXPECT_TRUE(w.PushButton3->isEnabled());
    EXPECT_TRUE(w.PushButton1->isDefault());
    ASSERT_GE(w.ListBox1->ListCount(), 1);
    EXPECT_EQ(w.results.FilesOfRow(0).size(), w.store.size());
    EXPECT_EQ(w.StaticText1->Text(), "Number of files found: " + std::to_string(w.store.size()));
  }
}

TEST_F(ExploreScanWindow, StopOrCloseDuringAScanLeavesNoToolRunning) {
  for (const bool closeWindow : {false, true}) {
    SCOPED_TRACE(closeWindow ? "window closed" : "Stop pressed");
    seam->asked.clear();
    PellmarWindow& w = open(kLargeDisk);
    startLastingScan(w);
    if (closeWindow) {
      seam->Queue(fw::DialogKind::Message, "Don't Save");
      w.Close();
      ASSERT_TRUE(runEventsUntil([this] { return window.isNull(); }));
    } else {
      ASSERT_TRUE(w.pProgress);
      w.pProgress->stopButton()->click();
      EXPECT_FALSE(w.scan.Running());
      EXPECT_EQ(w.RunningJob(), Job::None);
      EXPECT_FALSE(w.pProgress);
      ASSERT_FALSE(messages().empty());
      EXPECT_EQ(messages().back().rfind(ExploreTexts::kText_ScanStopped(), 0), 0u)
          << messages().back();
    }
    EXPECT_TRUE(runEventsUntil([this] { return toolProcesses().empty(); }))
        << toolProcesses().front();
    if (window) {
      window->Close();
      ASSERT_TRUE(runEventsUntil([this] { return window.isNull(); }));
    }
  }
}

// The window signs its Scan Shell in as it opens, and sudo may be slow to
// answer. A scan started meanwhile waits for that sign-in and runs on the same
// shell; a window closed meanwhile ends the shell, sudo and what sudo started.
TEST_F(ExploreScanWindow, WhileTheWindowSignsInAScanWaitsForItAndACloseEndsIt) {
  for (const bool closeWindow : {false, true}) {
    SCOPED_TRACE(closeWindow ? "window closed" : "scan started");
    seam->asked.clear();
    privileged_test::FakeSudo::instance().use("slow");
    PellmarWindow& w = open(kCard);
    ASSERT_TRUE(runEventsUntil([] { return privileged_test::FakeSudo::instance().waiting(); }));
    const gAuthenticatedShell& shell = w.gAuthenticatedShell1;
    ASSERT_TRUE(shell.SigningIn());
    const pid_t bash = shell.PID();
    const pid_t sudo = shell.ForegroundProcessGroup();
    ASSERT_NE(sudo, bash);
    if (closeWindow) {
      w.Close();  // nothing found yet: no question
      ASSERT_TRUE(runEventsUntil([this] { return window.isNull(); }));
      EXPECT_TRUE(runEventsUntil([&] { return !processAlive(bash); }));
      EXPECT_TRUE(runEventsUntil([&] { return RunningInGroup(sudo).empty(); }))
          << "sudo outlived the window";
      EXPECT_TRUE(messages().empty()) << messages()[0];
      continue;
    }
    w.RadioButton1[0]->SetValue(true);
    w.PushButton3->click();
    ASSERT_TRUE(w.scan.Running());
    EXPECT_EQ(shell.PID(), bash) << "the sign-in was ended and begun again";
    EXPECT_TRUE(shell.SigningIn());
    ASSERT_TRUE(runEventsUntil([&] { return !w.scan.Running(); }, kToolLimitMs));
    ASSERT_EQ(messages().size(), 2u) << (messages().empty() ? "" : messages()[0]);
    EXPECT_EQ(messages()[0], L::kCaption_Completed());
    EXPECT_EQ(found(w), pictureRanges(true));
    seam->Queue(fw::DialogKind::Message, "Don't Save");
    w.Close();
    ASSERT_TRUE(runEventsUntil([this] { return window.isNull(); }));
  }
}

// Save at the close question while a scan runs that has found nothing yet:
// there is nothing to keep, and the window closes with its tools.
TEST_F(ExploreScanWindow, SaveAtTheCloseQuestionOfAScanThatFoundNothingCloses) {
  PellmarWindow& w = open(kLargeDisk);
  startLastingScan(w);
  ASSERT_TRUE(w.store.empty());
  seam->asked.clear();
  seam->Queue(fw::DialogKind::Message, "Save");
  w.Close();
  ASSERT_TRUE(runEventsUntil([this] { return window.isNull(); }));
  EXPECT_EQ(seam->asked.size(), 1u) << "the question only: no save dialog for nothing";
  EXPECT_TRUE(runEventsUntil([this] { return toolProcesses().empty(); }, kToolLimitMs));
}

// Select All over a group expanded into range rows: each row's files are
// found at once, and the walk gives the event loop its turns.
TEST_F(ExploreSalvageWindow, SelectAllOverManyRangeRowsGivesTheEventLoopItsTurns) {
  PellmarWindow& w = open(kCard);
  const std::string source = platform::ToolDevicePath(kCard).path;
  for (uint64_t i = 0; i < 30000; ++i) w.Process_FoundFile({"bmp", "BMP", i * 512, 512, source});
  w.ListBox1->SetExpanded(0, true);
  ASSERT_EQ(w.ListBox1->ListCount(), 301);
  w._EditSelectAll_Action();
  int turns = 0;
  QTimer counter;
  QObject::connect(&counter, &QTimer::timeout, [&] { ++turns; });
  counter.start(0);
  seam->asked.clear();
  w.PushButton1->click();
  EXPECT_EQ(w.RunningJob(), Job::Salvage)
      << "the salvage's slot is held while the files are gathered";
  // The folder dialog comes once the files are gathered; cancelled, it ends the salvage.
  ASSERT_TRUE(runEventsUntil([&] { return !seam->asked.empty(); }));
  EXPECT_EQ(seam->asked[0].kind, fw::DialogKind::SelectFolder);
  EXPECT_GT(turns, 1) << "the event loop had its turns";
  EXPECT_EQ(w.RunningJob(), Job::None);
}

// The formats button opens the format manager set up: the scanner's built-in
// formats and the saved custom ones listed, a key in the custom list keeps
// them in their file, and a category with Save sets the next scan's formats.
TEST_F(ExploreFormatsButton, OpensTheManagerWithItsListsAndSaveSetsTheScansFormats) {
  PellmarFunctions::Salvage_GetCustomTypesData();
  PellmarFunctions::Salvage_CustomTypesName = {"Alpha", "Beta"};
  PellmarFunctions::Salvage_CustomTypesData = {"ext:alp\rmax:2048\ridtype: idfrom:0 id:414C5048\r",
                                               "ext:bet\rmax:2048\ridtype: idfrom:0 id:42455441\r"};
  ASSERT_TRUE(PellmarFunctions::Salvage_PutCustomTypesData());
  PellmarFunctions::Salvage_CustomTypesName.clear();
  PellmarFunctions::Salvage_CustomTypesData.clear();

  PellmarWindow& w = open(kCard);
  std::vector<std::string> custom, builtIn;
  int step = 0;
  QElapsedTimer shown;
  shown.start();
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* manager = dynamic_cast<PellmarFormatsWindow*>(QApplication::activeModalWidget());
    if (manager && shown.elapsed() > kToolLimitMs) manager->Close();  // it never got ready
    if (!manager || manager->queryState() != PellmarFormatsWindow::QueryState::Idle ||
        !manager->PushButton1->isEnabled())
      return;
    if (step == 0) {
      for (int row = 0; row < manager->ListBox1->ListCount(); ++row)
        custom.push_back(manager->ListBox1->Cell(row, 0));
      for (int row = 0; row < manager->ListBox2->ListCount(); ++row)
        builtIn.push_back(manager->ListBox2->Cell(row, 0));
      manager->ListBox1->setFocus();
      QTest::keyClick(manager->ListBox1, Qt::Key_X);  // writes the custom-format file
      const QRect office = manager->ListBox4->visualRect(manager->ListBox4->model()->index(0, 3));
      QTest::mouseClick(manager->ListBox4->viewport(), Qt::LeftButton, {}, office.center());
      step = 1;
    } else if (step == 1 && manager->ListBox2->ListCount() < static_cast<int>(builtIn.size())) {
      step = 2;
      manager->PushButton1->click();
    }
  });
  user.start(20);
  w.PushButton2->click();  // returns when the manager has closed
  user.stop();
  ASSERT_EQ(step, 2) << "the manager closed before its lists were filled";
  EXPECT_EQ(custom, (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_GT(builtIn.size(), 50u) << "the scanner's built-in formats";
  EXPECT_EQ(PellmarFunctions::gPrefs_SalvageFilter, "00010");
  ASSERT_GT(PellmarFunctions::salvageformats.size(), 2u);
  EXPECT_EQ(PellmarFunctions::salvageformats[0], "Alpha");
  EXPECT_EQ(PellmarFunctions::salvageformats[1], "Beta");
  EXPECT_LT(PellmarFunctions::salvageformats.size(), builtIn.size() + 2) << "the office formats";
  PellmarFunctions::Salvage_GetCustomTypesData();
  EXPECT_EQ(PellmarFunctions::Salvage_CustomTypesName, custom) << "the saved formats are kept";
  PellmarFunctions::salvageformats.clear();
}

TEST_F(ExplorePreviewWindow, OneFileRowAloneIsPreviewed) {
  PellmarWindow& w = open(kCard);
  storePictures(w);
  // A group row, and several rows: no preview, and the salvage button is enabled.
  w.ListBox1->SetListIndex(0);
  EXPECT_FALSE(w.preview.Running());
  EXPECT_TRUE(w.PushButton1->isEnabled());
  const CardPicture& wanted = pictures[2];
  const int row = fileRow(w, wanted.start);
  ASSERT_GT(row, 0);
  w._EditSelectAll_Action();
  EXPECT_FALSE(w.preview.Running());

  w.ListBox1->SetListIndex(row);
  ASSERT_TRUE(w.preview.Running());
  ASSERT_TRUE(runEventsUntil([&] { return !w.preview.Running(); }, kToolLimitMs));
  ASSERT_EQ(shown.size(), 1u) << (messages().empty() ? "" : messages().back());
  EXPECT_EQ(fs::path(shown[0]).filename(), "789012347891.bmp");
  EXPECT_EQ(ReadWholeFile(shown[0]), wanted.bytes);
  EXPECT_TRUE(messages().empty()) << messages()[0];

  // The scanner waited for the next click: another file, its own bytes.
  const CardPicture& next = pictures[4];
  w.ListBox1->SetListIndex(fileRow(w, next.start));
  ASSERT_TRUE(w.preview.Running());
  ASSERT_TRUE(runEventsUntil([&] { return !w.preview.Running(); }, kToolLimitMs));
  ASSERT_EQ(shown.size(), 2u) << (messages().empty() ? "" : messages().back());
  EXPECT_EQ(ReadWholeFile(shown[1]), next.bytes);
  EXPECT_TRUE(messages().empty()) << messages()[0];
  // It goes with the window.
  seam->Queue(fw::DialogKind::Message, "Don't Save");
  window->Close();
  EXPECT_TRUE(runEventsUntil([this] { return toolProcesses().empty(); }, kToolLimitMs))
      << toolProcesses().front();
}

TEST_F(ExploreSalvageWindow, TheSelectedRowsAreWrittenByteExact) {
  PellmarWindow& w = open(kCard);
  storePictures(w);
  // Two file rows: the second and the fifth picture in store order.
  std::vector<CardPicture> ordered = pictures;
  std::sort(ordered.begin(), ordered.end(),
            [](const CardPicture& a, const CardPicture& b) { return a.start < b.start; });
  const int first = fileRow(w, ordered[1].start), second = fileRow(w, ordered[4].start);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  w.ListBox1->DeselectAll();
  w.ListBox1->SetSelected(first, true);
  w.ListBox1->SetSelected(second, true);
  ASSERT_TRUE(runEventsUntil([&] { return !w.preview.Running(); }, kToolLimitMs));

  const fs::path out = folder / "out";
  fs::create_directory(out);
  seam->asked.clear();
  seam->Queue(fw::DialogKind::SelectFolder, out.string());
  w.PushButton1->click();
  ASSERT_TRUE(runEventsUntil([&] { return w.harvest.Running(); }));
  EXPECT_EQ(w.RunningJob(), Job::Salvage);
  w.PushButton3_Action();  // one job at a time: no scan starts
  EXPECT_FALSE(w.scan.Running());
  ASSERT_TRUE(runEventsUntil([&] { return !w.harvest.Running(); }, kToolLimitMs));
  EXPECT_EQ(w.RunningJob(), Job::None);

  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages()[0].rfind("2 of 2 files were copied", 0), 0u) << messages()[0];
  std::vector<fs::path> dated;
  for (const fs::directory_entry& entry : fs::directory_iterator(out)) dated.push_back(entry);
  ASSERT_EQ(dated.size(), 1u);
  EXPECT_EQ(dated[0].filename().string().rfind("Salvage ", 0), 0u) << dated[0];
  EXPECT_EQ(ReadWholeFile(dated[0] / "BMP" / "File1.bmp"), ordered[1].bytes);
  EXPECT_EQ(ReadWholeFile(dated[0] / "BMP" / "File2.bmp"), ordered[4].bytes);
  EXPECT_FALSE(fs::exists(dated[0] / "BMP" / "File3.bmp"));
}

TEST_F(ExploreSalvageWindow, ASalvageIsRefusedWhileAScanRuns) {
  PellmarWindow& w = open(kLargeDisk);
  startLastingScan(w);
  w.Process_FoundFile({"bmp", "BMP", 4096, 512, platform::ToolDevicePath(kLargeDisk).path});
  w.ListBox1->SetListIndex(0);  // the group row
  EXPECT_FALSE(w.PushButton1->isEnabled());
  seam->asked.clear();
  w.PushButton1_Action();
  EXPECT_FALSE(w.harvest.Running());
  ASSERT_EQ(seam->asked.size(), 1u) << "no folder is asked for";
  EXPECT_EQ(seam->asked[0].text, ExploreSalvageTexts::kText_WindowBusy());
  EXPECT_TRUE(w.scan.Running());
}

// A device made of a pattern whose every 8-byte word says its own offset: a
// byte copied from or to the wrong place shows. `size` bytes at `image`.
void writeOffsetPattern(const fs::path& image, uint64_t size) {
  std::ofstream out(image, std::ios::binary);
  std::vector<uint64_t> block(1 << 16);
  for (uint64_t at = 0; at < size; at += block.size() * 8) {
    for (size_t i = 0; i < block.size(); ++i) block[i] = at + i * 8;
    out.write(reinterpret_cast<const char*>(block.data()),
              static_cast<std::streamsize>(std::min<uint64_t>(block.size() * 8, size - at)));
  }
}

std::string bytesOf(const fs::path& image, uint64_t start, uint64_t length) {
  std::ifstream in(image, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(start));
  std::string bytes(length, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(length));
  return bytes;
}

// The salvage of the found files on a failing disk, through the window's
// group row and its salvage button; the dated folder's format folder.
fs::path salvageTheFiles(PellmarWindow& w, fw::DialogSeam& seam, const fs::path& out) {
  w.ListBox1->SetListIndex(0);  // the group row: its one file
  EXPECT_TRUE(w.PushButton1->isEnabled());
  fs::create_directory(out);
  seam.asked.clear();
  seam.Queue(fw::DialogKind::SelectFolder, out.string());
  w.PushButton1->click();  // the files gathered, then the folder asked for
  EXPECT_TRUE(runEventsUntil([&] { return w.harvest.Running(); }));
  std::vector<fs::path> dated(fs::directory_iterator(out), {});
  return dated.size() == 1 ? dated[0] / "BMP" : fs::path();
}

// The names of the regular files in a folder.
std::set<std::string> fileNames(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error))
    if (entry->is_regular_file()) names.insert(entry->path().filename().string());
  return names;
}

// What is in a folder and below, files and folders, by their path in it.
std::set<std::string> entriesIn(const fs::path& folder) {
  std::set<std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    entries.insert(entry.path().lexically_relative(folder).string());
  return entries;
}

// The bad stretch costs only its own bytes: the file is copied whole under
// its own name, zeros where the disk could not be read, counted among the
// copied files and named in the ending as partial.
TEST_F(PartialCopiesExplore, AFileWithAnUnreadableStretchIsKeptCountedAndNamedPartial) {
  constexpr uint64_t kStart = 1 << 20, kLength = 256 << 10, kBad = kStart + (100 << 10);
  constexpr uint64_t kBadLength = 3 * 4096;
  const fs::path image = folder / "failing.img";
  writeOffsetPattern(image, 4 << 20);
  FailingDisk disk(image, {{kBad, kBadLength}}, folder);
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  PellmarWindow& w = open(kCard);
  w.Process_FoundFile({"bmp", "BMP", kStart, kLength, disk.loop()});
  w.Process_FoundFile({"bmp", "BMP", 3 << 20, 4096, disk.loop()});  // a whole one after it
  const fs::path formatFolder = salvageTheFiles(w, *seam, folder / "out");
  ASSERT_TRUE(runEventsUntil([&] { return !w.harvest.Running(); }, kToolLimitMs));
  EXPECT_EQ(fileNames(formatFolder), (std::set<std::string>{"File1.bmp", "File2.bmp"}));

  // The bytes before the bad stretch and after it, each at its own place.
  const std::string kept = ReadWholeFile(formatFolder / "File1.bmp");
  ASSERT_EQ(kept.size(), kLength);
  const uint64_t bad = kBad - kStart, after = bad + kBadLength;
  EXPECT_TRUE(kept.substr(0, bad) == bytesOf(image, kStart, bad)) << "the bytes before it";
  EXPECT_TRUE(kept.substr(after) == bytesOf(image, kStart + after, kLength - after))
      << "the bytes after it";
  EXPECT_EQ(kept.substr(bad, kBadLength), std::string(kBadLength, '\0'))
      << "the stretch left as zeros";
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages()[0].rfind("2 of 2 files were copied", 0), 0u) << messages()[0];
  EXPECT_NE(messages()[0].find(toolruns::PartialFilesNote({{kLength, kBadLength, "BMP/File1.bmp"}})),
            std::string::npos)
      << messages()[0];
  EXPECT_EQ(messages()[0].find(ExploreSalvageTexts::kText_FailedHeading()), std::string::npos)
      << messages()[0];
}

// A file that lies wholly in the bad stretch: nothing of it could be read,
// so no file is left for it, and the ending says why.
TEST_F(PartialCopiesExplore, ACopyThatReadNothingLeavesNoFile) {
  constexpr uint64_t kBad = 2 << 20;
  const fs::path image = folder / "failing.img";
  writeOffsetPattern(image, 4 << 20);
  FailingDisk disk(image, {{kBad, 64 << 10}}, folder);
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  PellmarWindow& w = open(kCard);
  w.Process_FoundFile({"bmp", "BMP", kBad + 4096, 8192, disk.loop()});
  w.Process_FoundFile({"bmp", "BMP", 3 << 20, 4096, disk.loop()});
  const fs::path formatFolder = salvageTheFiles(w, *seam, folder / "out");
  ASSERT_TRUE(runEventsUntil([&] { return !w.harvest.Running(); }, kToolLimitMs));
  EXPECT_EQ(fileNames(formatFolder), std::set<std::string>{"File2.bmp"});
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages()[0].rfind("1 of 2 files were copied", 0), 0u) << messages()[0];
  EXPECT_NE(messages()[0].find("File1.bmp (BMP file at byte " + std::to_string(kBad + 4096) +
                               "): " + ExploreSalvageTexts::kText_NothingRead()),
            std::string::npos)
      << messages()[0];
}

// A large found file (its bytes tell their offsets) in `image`, on a failing
// disk whose reads past the copy tool's first window wait.
constexpr uint64_t kCopyWindow = 32 << 20, kLargeFile = 80 << 20;
std::unique_ptr<FailingDisk> slowDiskOfALargeFile(const fs::path& folder, const fs::path& image) {
  writeOffsetPattern(image, kLargeFile + (1 << 20));
  return std::make_unique<FailingDisk>(image, std::vector<FailingDisk::Stretch>{}, folder,
                                       FailingDisk::Stretch{48 << 20, 4096});
}

// Copies the large file from `disk` into `out` until the tool's first window
// is written (the rest waits): the output file, under its cut name meanwhile.
fs::path copyUntilHalfWritten(PellmarWindow& w, fw::DialogSeam& seam, const FailingDisk& disk,
                              const fs::path& out) {
  w.Process_FoundFile({"bmp", "BMP", 0, kLargeFile, disk.loop()});
  const fs::path file = salvageTheFiles(w, seam, out) / "File1 (cut).bmp";
  EXPECT_TRUE(runEventsUntil(
      [&] {
        std::error_code error;
        return fs::file_size(file, error) >= kCopyWindow && w.harvest.blocksread >= kCopyWindow;
      },
      kToolLimitMs));
  return file;
}

// Stop while a file is copied: what was written stays under the file's cut
// name, and the ending names it so.
TEST_F(PartialCopiesExplore, StopInTheMiddleOfALargeFileKeepsWhatWasWrittenUnderItsCutName) {
  const fs::path image = folder / "slow.img";
  const auto disk = slowDiskOfALargeFile(folder, image);
  if (!disk->failure().empty()) GTEST_SKIP() << disk->failure();
  PellmarWindow& w = open(kCard);
  const fs::path file = copyUntilHalfWritten(w, *seam, *disk, folder / "out");
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(w.harvest.pProgress);
  w.harvest.pProgress->stopButton()->click();
  EXPECT_FALSE(w.harvest.Running()) << "Stop acts at once";
  disk->Release();
  EXPECT_TRUE(runEventsUntil([this] { return toolProcesses().empty(); }, kToolLimitMs));

  EXPECT_EQ(fileNames(file.parent_path()), std::set<std::string>{"File1 (cut).bmp"});
  const std::string kept = ReadWholeFile(file);
  EXPECT_EQ(kept.size(), kCopyWindow);
  EXPECT_TRUE(kept == bytesOf(image, 0, kCopyWindow)) << "what was written stays";
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back().rfind(ExploreSalvageTexts::kText_Stopped(), 0), 0u)
      << messages().back();
  EXPECT_NE(messages().back().find("File1 (cut).bmp (BMP file at byte 0): " +
                                   ExploreSalvageTexts::kText_CutShort() + "; " +
                                   ExploreSalvageTexts::kText_KeptCut(kCopyWindow, kLargeFile)),
            std::string::npos)
      << messages().back();
}

// A quit the user confirmed stops the copy at once, before any question of
// the window's: what was written stays under the file's cut name. The
// window's question about its results then begins with what the stopped
// copy kept and where, as Stop's ending says it; given up there, the quit
// says it no second time.
TEST_F(PartialCopiesExplore, AQuitStopsTheCopyAtOnceAndKeepsWhatWasWritten) {
  const fs::path image = folder / "slow.img";
  const auto disk = slowDiskOfALargeFile(folder, image);
  if (!disk->failure().empty()) GTEST_SKIP() << disk->failure();
  PellmarWindow& w = open(kCard);
  ASSERT_TRUE(w.BeginJob(Job::Scan));  // results of a scan, not saved
  w.Process_FoundFile({"bmp", "BMP", 2 << 20, 4096, disk->loop()});
  w.EndJob();
  const fs::path file = copyUntilHalfWritten(w, *seam, *disk, folder / "out");
  ASSERT_FALSE(HasFailure());
  seam->asked.clear();

  gVarnholtGlobals1::gQuitting = true;
  const tovrin::ScopeGuard quitEnds([] { gVarnholtGlobals1::gQuitting = false; });
  w.StopCopyForQuit();
  EXPECT_FALSE(w.harvest.Running()) << "the copy stops at once";
  EXPECT_FALSE(w.harvest.pProgress);
  EXPECT_TRUE(messages().empty()) << messages().front();

  seam->Queue(fw::DialogKind::Message, "Cancel");
  bool quitGoesOn = false;
  EXPECT_FALSE(w.CloseForQuit([&] { quitGoesOn = true; }));
  EXPECT_FALSE(quitGoesOn);
  ASSERT_EQ(messages().size(), 1u) << "what the copy kept, in the question about the results";
  const std::string question = messages()[0];
  EXPECT_EQ(question.rfind(ExploreSalvageTexts::kText_Stopped(), 0), 0u) << question;
  const fs::path dated = file.parent_path().parent_path();
  EXPECT_NE(question.find(ExploreSalvageTexts::kText_CopiedOf(0, 2, dated.string())),
            std::string::npos)
      << "how many were copied, and where: " << question;
  EXPECT_NE(question.find("File1 (cut).bmp (BMP file at byte 0): " +
                          ExploreSalvageTexts::kText_CutShort() + "; " +
                          ExploreSalvageTexts::kText_KeptCut(kCopyWindow, kLargeFile)),
            std::string::npos)
      << question;
  // The question stays short enough to be read: the files not reached are not listed.
  EXPECT_EQ(question.find(ExploreSalvageTexts::kText_NotCopied()), std::string::npos) << question;
  EXPECT_TRUE(question.ends_with("\r\r" + ExploreTexts::kText_CloseWithUnsavedResults()))
      << question;

  disk->Release();
  EXPECT_TRUE(runEventsUntil([this] { return toolProcesses().empty(); }, kToolLimitMs));
  const std::string kept = ReadWholeFile(file);
  EXPECT_EQ(kept.size(), kCopyWindow) << "nothing was written after the quit";
  EXPECT_TRUE(kept == bytesOf(image, 0, kCopyWindow)) << "what was written stays";
}

// The tests' FUSE disk ended mid-run (its program killed): the loop device
// stays, what it reads is gone. The scan and the copy end within the bound
// and say the device went, instead of reading on through blocks that fail.
class ExploreDeviceRemoved : public WindowJobs {};

TEST_F(ExploreDeviceRemoved, TheScanEndsAndSaysTheDeviceWent) {
  constexpr uint64_t kBytes = 64 << 20;
  const fs::path image = folder / "vanishing.img";
  writeOffsetPattern(image, kBytes);
  // reads in the middle wait: the scan is under way there when the disk goes
  FailingDisk disk(image, {}, folder, FailingDisk::Stretch{32 << 20, 4096});
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  PellmarWindow& w = open(listLoop(disk, kBytes).c_str());
  w.RadioButton1[1]->SetValue(true);  // the entire device
  w.PushButton3->click();
  ASSERT_TRUE(w.scan.Running());
  ASSERT_TRUE(runEventsUntil([this] { return !toolProcesses().empty(); }, kToolLimitMs));
  disk.Vanish();
  ASSERT_TRUE(runEventsUntil([&] { return !w.scan.Running(); }, 30000))
      << "the scan ends once the device has gone";
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back().rfind(ExploreTexts::kText_ScanEndedEarly(
                                        ExploreTexts::kText_DeviceRemoved()),
                                    0),
            0u)
      << messages().back();
  EXPECT_TRUE(runEventsUntil([this] { return toolProcesses().empty(); }, kToolLimitMs));
}

TEST_F(ExploreDeviceRemoved, TheCopyEndsAndSaysTheDeviceWentWithWhatWasCopied) {
  const fs::path image = folder / "vanishing.img";
  const auto disk = slowDiskOfALargeFile(folder, image);
  if (!disk->failure().empty()) GTEST_SKIP() << disk->failure();
  PellmarWindow& w = open(kCard);
  // the file is half copied when the disk goes
  const fs::path file = copyUntilHalfWritten(w, *seam, *disk, folder / "out");
  ASSERT_FALSE(HasFailure());
  disk->Vanish();
  ASSERT_TRUE(runEventsUntil([&] { return !w.harvest.Running(); }, 30000))
      << "the copy ends once the device has gone";
  ASSERT_FALSE(messages().empty());
  const std::string message = messages().back();
  EXPECT_EQ(message.rfind(ExploreSalvageTexts::kText_DeviceRemoved(), 0), 0u) << message;
  EXPECT_NE(message.find(ExploreSalvageTexts::kText_DeviceGone()), std::string::npos) << message;
  // the first window, and what the reads of the next gave before the device went
  const std::string kept = ReadWholeFile(file);
  EXPECT_GE(kept.size(), kCopyWindow);
  EXPECT_TRUE(kept == bytesOf(image, 0, kept.size())) << "what was copied stays";
  EXPECT_TRUE(runEventsUntil([this] { return toolProcesses().empty(); }, kToolLimitMs));
}

// The Expert scan of the whole failing card, then the copy of every file it
// found: the scan's ending says how much it could not read; every file a
// stretch touches is found, copied with its readable bytes as the card's and
// zeros where it could not be read, and named partial in the copy's ending.
class FailingSectors : public WindowJobs {};

TEST_F(FailingSectors, TheExpertScanAndCopyKeepEveryTouchedFileAndNameItPartial) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: a loop device over the failing disk";
  const FailingCard card = MakeFailingCard(folder, ModeCardTable());
  ASSERT_EQ(card.failure, "");
  const uint64_t cardBytes = fs::file_size(card.image);
  unsigned nth = 0;
  for (const uint64_t length : {uint64_t{512}, uint64_t{8 * 512}, uint64_t{64 << 10},
                                uint64_t{1 << 20}}) {
    SCOPED_TRACE("stretches of " + std::to_string(length) + " bytes");
    const Stretches stretches = CaseStretches(card, length);
    const fs::path run = folder / ("run" + std::to_string(length));
    fs::create_directories(run);
    FailingDisk disk(card.image, stretches, run);
    if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
    PellmarWindow& w = open(listLoop(disk, cardBytes, nth++).c_str());
    seam->asked.clear();
    w.RadioButton1[1]->SetValue(true);  // the entire device
    w.PushButton3->click();
    ASSERT_TRUE(w.scan.Running());
    ASSERT_TRUE(runEventsUntil([&] { return !w.scan.Running(); }, kToolLimitMs));
    ASSERT_FALSE(messages().empty());
    // (the scan reads past no byte of a file it checked, so the sectors it
    // found unreadable are at most the disk's)
    uint64_t unreadable = 0;
    for (const auto& [from, size] : stretches) unreadable += size;
    const uint64_t badBlocks = w.scan.Report().BadBlocks;
    EXPECT_GT(badBlocks, 0u);
    EXPECT_LE(badBlocks * 512, unreadable);
    EXPECT_EQ(messages()[0],
              L::kCaption_Completed() + "\r\r" +
                  ExploreTexts::kText_BadBlocksUnread(
                      badBlocks,
                      gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(badBlocks * 512))))
        << "the scan says how much it could not read";

    w._EditSelectAll_Action();
    const fs::path out = run / "out";
    fs::create_directory(out);
    seam->asked.clear();
    seam->Queue(fw::DialogKind::SelectFolder, out.string());
    w.PushButton1->click();
    ASSERT_TRUE(runEventsUntil([&] { return w.harvest.Running(); }, kToolLimitMs));
    ASSERT_TRUE(runEventsUntil([&] { return !w.harvest.Running(); }, kToolLimitMs));
    ASSERT_FALSE(messages().empty());
    const std::string ending = messages()[0];
    std::vector<fs::path> dated(fs::directory_iterator(out), {});
    ASSERT_EQ(dated.size(), 1u) << ending;
    const auto written = FilesByPath(dated[0]);
    std::string problems;
    for (const KeptFile& kept : CheckKeptFiles(card, stretches, written, ending, problems))
      EXPECT_FALSE(tovrin::IsCutName(kept.path))
          << "copied as long as the scan found it: " << kept.path;
    EXPECT_EQ(problems, "") << ending;
    seam->Queue(fw::DialogKind::Message, "Don't Save");
    w.Close();
    ASSERT_TRUE(runEventsUntil([this] { return window.isNull(); }));
  }
}

// Stop while the failing disk holds a tool's read (the reads of its held
// stretch wait until it is released). A tool that cannot end before the
// device answers is said to wait; the tool ends once the device answers.
// Whether it could end at Stop is the system's matter: either word is
// taken, as long as it is the true one.
class StuckDevice : public WindowJobs {
 protected:
  static constexpr uint64_t kBytes = 64 << 20;
  // Where the disk holds its reads: past the copy tool's first window from
  // the disk's start (32 MiB), not at a power of two (a probe of the disk by
  // another program would be held there too), and not at the end of a read
  // of 8 KiB or more aligned to its length.
  static constexpr uint64_t kHeld = (53 << 20) + (68 << 10);
  // The unreadable sector just before the held stretch: a cached read of both
  // fails there at once, so that the tool reads on with direct reads, which
  // the system does not give up on any signal while the disk holds them; a
  // tool held in a cached read ends at SIGKILL.
  static std::vector<FailingDisk::Stretch> stuckBefore(uint64_t held) { return {{held - 4096, 4096}}; }

  // Stop on the progress window while `tools` wait on the held read; after
  // it, whether they still run. Then the disk answers and they end.
  bool stopWhileHeld(QPushButton& stop, FailingDisk& disk, const std::vector<pid_t>& tools) {
    EXPECT_FALSE(tools.empty());
    stop.click();
    const bool waits = !fw::ProcessesEnd(tools, std::chrono::milliseconds(0));
    disk.Release();
    EXPECT_TRUE(runEventsUntil([&] { return fw::ProcessesEnd(tools, std::chrono::milliseconds(0)); },
                               kToolLimitMs))
        << "the tool ends once the device answers";
    return waits;
  }
};

TEST_F(StuckDevice, StopOfTheScanSaysWhetherTheScannerStillWaits) {
  const fs::path image = folder / "stuck.img";
  writeOffsetPattern(image, kBytes);
  FailingDisk disk(image, stuckBefore(kHeld), folder, FailingDisk::Stretch{kHeld, 4096});
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  PellmarWindow& w = open(listLoop(disk, kBytes).c_str());
  const std::string node = fs::canonical(listedLoopNode()).string();
  w.RadioButton1[1]->SetValue(true);  // the entire device
  w.PushButton3->click();
  ASSERT_TRUE(w.scan.Running());
  std::vector<pid_t> scanner;
  ASSERT_TRUE(runEventsUntil(
      [&] {
        scanner = ToolsUsing(node, "Mennick");
        return disk.HoldsARead() && !scanner.empty();
      },
      kToolLimitMs));
  ASSERT_TRUE(w.pProgress);
  seam->asked.clear();
  const bool waits = stopWhileHeld(*w.pProgress->stopButton(), disk, scanner);
  EXPECT_FALSE(w.scan.Running());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], ExploreTexts::kText_ScanStopped() +
                               (waits ? " " + toolruns::ScannerWaitsNote() : "") + "\r\r" +
                               ExploreTexts::kText_KeptFiles(w.FoundFileCount()));
}

// The copy stopped while the file in hand waits on its first read: nothing
// of it was read, so it goes, and no folder is left empty by it (its
// format's folder, and the dated folder when nothing else was copied).
TEST_F(StuckDevice, StopOfTheCopySaysWhetherTheCopyToolStillWaitsAndLeavesNoEmptyFolder) {
  const struct {
    const char* what;
    bool wholeFileFirst;
  } rows[] = {
      {"the one file held at its start", false},
      {"a whole file, then one held at its start", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path rowFolder = folder / (row.wholeFileFirst ? "whole-first" : "held-only");
    fs::create_directory(rowFolder);
    const fs::path image = rowFolder / "stuck.img";
    writeOffsetPattern(image, kBytes);
    FailingDisk disk(image, stuckBefore(kHeld), rowFolder, FailingDisk::Stretch{kHeld, 4096});
    if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
    PellmarWindow& w = open(kCard);
    if (row.wholeFileFirst) w.Process_FoundFile({"bmp", "BMP", 1 << 20, 8192, disk.loop()});
    w.Process_FoundFile({"jpg", "JPEG", kHeld, 64 << 10, disk.loop()});
    w._EditSelectAll_Action();
    const fs::path out = rowFolder / "out";
    fs::create_directory(out);
    seam->asked.clear();
    seam->Queue(fw::DialogKind::SelectFolder, out.string());
    w.PushButton1->click();
    ASSERT_TRUE(runEventsUntil([&] { return w.harvest.Running(); }));
    std::vector<pid_t> copyTool;
    ASSERT_TRUE(runEventsUntil(
        [&] {
          copyTool = ToolsUsing(disk.loop(), "Ombrin");
          return disk.HoldsARead() && !copyTool.empty() &&
                 (!row.wholeFileFirst || std::ranges::any_of(entriesIn(out), [](const auto& entry) {
                   return entry.ends_with("/BMP/File1.bmp");
                 }));
        },
        kToolLimitMs));
    ASSERT_TRUE(w.harvest.pProgress);
    const bool waits = stopWhileHeld(*w.harvest.pProgress->stopButton(), disk, copyTool);
    EXPECT_FALSE(w.harvest.Running());

    std::vector<fs::path> dated(fs::directory_iterator(out), {});
    if (row.wholeFileFirst) {
      ASSERT_EQ(dated.size(), 1u) << (messages().empty() ? "" : messages()[0]);
      EXPECT_EQ(entriesIn(dated[0]), (std::set<std::string>{"BMP", "BMP/File1.bmp"}))
          << "no empty format folder stays";
      EXPECT_TRUE(ReadWholeFile(dated[0] / "BMP" / "File1.bmp") == bytesOf(image, 1 << 20, 8192));
    } else {
      EXPECT_TRUE(dated.empty()) << "no empty dated folder stays";
    }
    ASSERT_EQ(messages().size(), 1u);
    const std::string said = messages()[0];
    const std::string stopped = ExploreSalvageTexts::kText_Stopped() +
                                (waits ? " " + toolruns::CopyToolWaitsNote() : "") + "\r\r";
    EXPECT_EQ(said.rfind(stopped + (row.wholeFileFirst ? "1 of 2 files" : "0 of 1 file"), 0), 0u)
        << said;
    EXPECT_NE(said.find("(JPEG file at byte " + std::to_string(kHeld) +
                        "): " + ExploreSalvageTexts::kText_CutShort()),
              std::string::npos)
        << said;
    w.Close();
    ASSERT_TRUE(runEventsUntil([this] { return window.isNull(); }));
  }
}

}  // namespace
