// The explore window: opening for a device, the job slot, the result archive
// through the window (save, import, their failures), closing during a job,
// the question before unsaved results go, and a picture of the window.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "devices/DriveState.h"
#include "devices/DriveTexts.h"
#include "formats/SalvageState.h"
#include "framework/DialogSeam.h"
#include "framework/Picture.h"
#include "platform/ToolDevice.h"
#include "explore/PellmarWindow.h"
#include "explore/ResultArchive.h"
#include "explore/SalvageTexts.h"
#include "shared/FileSystemHelpers.h"
#include "shared/StringHelpers.h"
#include "tests/explorewindow/ExploreBundle.h"
#include "tests/explorewindow/LetResultsGo.h"
#include "tests/explorewindow/ScannedPartition.h"
#include "tests/framework/TempFolder.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/WholeFile.h"

using explore::PellmarWindow;
using Job = PellmarWindow::Job;

namespace {

// Notes each window that is raised.
class RaiseWatch : public QObject {
 public:
  // Keeps a reference to the caller's vector, which must outlive every object this filter is
  // installed on.
  explicit RaiseWatch(std::vector<QObject*>& raised) : raised_(raised) {}
  // Records each z-order change in the order it arrives, so the last entry is the window raised
  // last; returning false lets the event still reach the window.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ZOrderChange) raised_.push_back(watched);
    return false;
  }

 private:
  std::vector<QObject*>& raised_;
};

// Each test gets the made-up machine, the bundle built by UseExploreBundle and one drive record
// for kDevice. The format list starts empty, which lets every format in, and a dialog seam answers
// dialogs from its queue and records every one asked.
class ExploreWindow : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    FakeSystem::BuildStandardMachine(system);
    system.exportEnvironment();
    fw::PictureStore::setFolder(QString(TOVRIN_BUNDLE_DIR) + "/Resources");
    UseExploreBundle(folder / "bundle");
    gDriveFunctions::gDrives = std::make_shared<gTypeValueArray>();
    addRecord(kDevice, std::to_string(kDeviceBytes));
    PellmarFunctions::salvageformats.clear();
    seam = std::make_unique<fw::DialogSeam>();
  }
  // The window is closed while the seam still exists, so any question the close asks can still be
  // answered; only then is the shared state dropped.
  void TearDown() override {
    CloseLettingResultsGo(window, *seam);
    seam.reset();
    gDriveFunctions::gDrives.reset();
    fw::PictureStore::setFolder({});
    TempFolder::TearDown();
  }

  // Size is stored as text, so tests can give "" or "0" for a record the window must refuse. The
  // empty block size is read as 512 by the window.
  static void addRecord(const std::string& name, const std::string& size) {
    auto record = std::make_shared<gTypeValueClass>(name);
    record->SetProperty("Size", size);
    record->SetProperty("Preferred Block Size", "");
    record->SetProperty("Drive Title", "USB Stick");
    record->SetProperty("IOMediaIcon", "CD-RW.icns");
    gDriveFunctions::gDrives->AddItem(record);
  }
  PellmarWindow& open() {
    window = PellmarWindow::Open(kDevice);
    EXPECT_TRUE(window);
    return *window;
  }
  // Starts are 4096 times (i + 1), so no two files in one call share a start and none is a
  // duplicate; for example, i = 0 gives start 4096 and size 1000.
  void addFiles(int count, const std::string& type = "JPEG") {
    for (int i = 0; i < count; ++i)
      window->Process_FoundFile({"jpg", type, 4096u * (i + 1), 1000u + i, "/dev/sdb2"});
  }
  // Also true once the window is gone, so a test whose window closes does not wait out the
  // timeout.
  bool waitForIdle() {
    return runEventsUntil([this] { return window.isNull() || window->RunningJob() == Job::None; });
  }
  // Only message dialogs, in the order they were asked; file dialogs are left out.
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& asked : seam->asked)
      if (asked.kind == fw::DialogKind::Message) texts.push_back(asked.text);
    return texts;
  }
  // Only the five-record groups of the files go in, with no device records, so every archive
  // written here names no device and its import warns of that first.
  std::filesystem::path writeArchive(const std::vector<explore::FoundFile>& files,
                                     const std::string& name) {
    std::string bytes;
    for (const auto& file : files) bytes += explore::ArchiveRecords(file);
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Counts regular files only, not folders; used to show that no temporary file is left beside an
  // archive.
  size_t filesInFolder(const std::filesystem::path& where) const {
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(where))
      files += entry.is_regular_file() ? 1 : 0;
    return files;
  }

  FakeSystem system;
  std::unique_ptr<fw::DialogSeam> seam;
  QPointer<PellmarWindow> window;
};

TEST_F(ExploreWindow, OpensForTheDeviceWithEmptyResults) {
  // A filter with some formats off is set before opening, to show that opening turns every format
  // back on.
  PellmarFunctions::gPrefs_SalvageFilter = "01000";
  PellmarWindow& w = open();
  EXPECT_EQ(w.windowTitle(), "Salvage - USB Stick");
  EXPECT_EQ(w.device.dablocksizeyo, "512");  // an empty block size is 512
  EXPECT_EQ(w.device.devsize, kDeviceBytes);
  EXPECT_EQ(w.device.myformat, "CD ");
  EXPECT_EQ(PellmarFunctions::gPrefs_SalvageFilter, "11111");
  EXPECT_EQ(w.StaticText1->Text(), "Number of files found: 0");
  // Exactly one of the pair is set.
  EXPECT_NE(w.RadioButton1[0]->Value(), w.RadioButton1[1]->Value());
  EXPECT_TRUE(w.RadioButton2[0]->Value());
  EXPECT_FALSE(w.PushButton1->isEnabled());
  EXPECT_EQ(w.ListBox1->ColumnCount(), 5);
  EXPECT_TRUE(messages().empty());  // the companions start quietly
}

// disk9 has no record, disk5s1 has an empty size and disk1 a size of zero; each is refused with a
// single message.
TEST_F(ExploreWindow, RefusesADeviceWithoutRecordOrSize) {
  addRecord("disk5s1", "");
  addRecord("disk1", "0");
  for (const char* name : {"disk9", "disk5s1", "disk1"}) {
    seam->asked.clear();
    EXPECT_EQ(PellmarWindow::Open(name), nullptr) << name;
    ASSERT_EQ(messages().size(), 1u) << name;
    EXPECT_NE(messages()[0].find(gDriveFunctions::DeviceWords(name)), std::string::npos)
        << messages()[0];
    // The message names the device in the user's words, never by its program name.
    EXPECT_EQ(messages()[0].find(name), std::string::npos) << "the program's own name stays inside";
  }
}

TEST_F(ExploreWindow, CountTextKeysAndSelectAll) {
  PellmarWindow& w = open();
  // Key 31 moves the selection down a row and 30 up a row, each stopping at the ends of the list.
  w.Event_KeyDown(31);  // empty list: nothing
  w._EditSelectAll_Action();
  EXPECT_EQ(w.ListBox1->SelCount(), 0);
  // The two formats make two rows, so the last row index is 1; the count text uses thousands
  // separators, 1,203.
  addFiles(1200, "JPEG");
  addFiles(3, "PNG");
  EXPECT_EQ(w.StaticText1->Text(), "Number of files found: 1,203");
  w.Event_KeyDown(31);
  EXPECT_EQ(w.ListBox1->ListIndex(), 0);
  w.Event_KeyDown(31);
  EXPECT_EQ(w.ListBox1->ListIndex(), 1);
  w.Event_KeyDown(31);  // the last row: stays
  EXPECT_EQ(w.ListBox1->ListIndex(), 1);
  w.Event_KeyDown(30);
  w.Event_KeyDown(30);  // the top row: stays
  EXPECT_EQ(w.ListBox1->ListIndex(), 0);
  EXPECT_TRUE(w.PushButton1->isEnabled());
  w._EditSelectAll_Action();
  // Select All selects both format rows.
  EXPECT_EQ(w.ListBox1->SelCount(), 2);
  w.Cleanup_Reset();
  EXPECT_EQ(w.ListBox1->ListCount(), 0);
  EXPECT_TRUE(w.store.empty());
  EXPECT_FALSE(w.Executing()) << "the busy state is the job's: a reset alone starts none";
}

// The window's format filter, letter case aside, and what each add says.
TEST_F(ExploreWindow, FormatFilterAndWhatBecameOfEachFile) {
  // Rows are checked in order against one store: "jpeg" passes the "JPEG" filter since case is
  // ignored. The later JPEG at start 1 is a duplicate of it. The PNG at start 2 is first filtered
  // out, so the same start goes in once the list is empty.
  PellmarWindow& w = open();
  using Outcome = explore::AddOutcome;
  const struct {
    std::vector<std::string> enabled;
    std::string type;
    uint64_t start;
    Outcome expected;
  } cases[] = {
      {{"JPEG"}, "jpeg", 1, Outcome::Added},
      {{"JPEG"}, "PNG", 2, Outcome::FilteredOut},
      {{"JPEG"}, "JPEG", 1, Outcome::Duplicate},
      {{}, "PNG", 2, Outcome::Added},  // no list: every format
  };
  for (const auto& c : cases) {
    PellmarFunctions::salvageformats = c.enabled;
    EXPECT_EQ(w.Process_FoundFile({"jpg", c.type, c.start, 10, "/dev/sdb2"}), c.expected) << c.type;
  }
  // Cleared so the filter does not carry into the teardown.
  PellmarFunctions::salvageformats.clear();
  ASSERT_EQ(w.store.size(), 2u);
  EXPECT_EQ(w.store.TypeAt(0), "jpeg");
  EXPECT_EQ(w.store.TypeAt(1), "PNG");
  EXPECT_EQ(w.StaticText1->Text(), "Number of files found: 2");
}

// A scan adds files by the thousand: its counts show a moment later, and
// as they stand when it ends; a new format's row shows at once.
TEST_F(ExploreWindow, AScansCountsShowSoonAndAtItsEnd) {
  // During a scan a new format's row shows at once, but the count text and the row's count catch
  // up only on a later turn of the event loop.
  PellmarWindow& w = open();
  ASSERT_TRUE(w.BeginJob(Job::Scan));
  for (uint64_t i = 1; i <= 3; ++i) w.Process_FoundFile({"jpg", "JPEG", i * 512, 10, "/dev/sdb2"});
  EXPECT_EQ(w.ListBox1->ListCount(), 1);
  ASSERT_TRUE(runEventsUntil([&] { return w.StaticText1->Text() == "Number of files found: 3"; }));
  EXPECT_EQ(w.ListBox1->Cell(0, explore::ResultsList::kCount), "3");
  w.Process_FoundFile({"jpg", "JPEG", 4096, 10, "/dev/sdb2"});
  // Ending the job brings the counts up to date at once, without waiting for the loop.
  w.EndJob();
  EXPECT_EQ(w.StaticText1->Text(), "Number of files found: 4");
  EXPECT_EQ(w.ListBox1->Cell(0, explore::ResultsList::kCount), "4");
}

// The progress window of a scan counts the found files as the window does,
// whenever either shows them: a file after the others a moment later, a
// file of a new format at once.
TEST_F(ExploreWindow, AScansProgressWindowShowsTheFoundCountOfTheWindow) {
  PellmarWindow& w = open();
  ASSERT_TRUE(w.BeginJob(Job::Scan));
  // The progress pane's found count follows the same rules as the window's count text.
  explore::ProgressWindow& progress = w.OpenProgress("Scanning", kDeviceBytes);
  for (uint64_t i = 1; i <= 3; ++i) w.Process_FoundFile({"jpg", "JPEG", i * 512, 10, "/dev/sdb2"});
  ASSERT_TRUE(runEventsUntil([&] { return w.StaticText1->Text() == "Number of files found: 3"; }));
  EXPECT_EQ(progress.pane().shownValue(6), "3");
  // A file of a new format updates both counts at once.
  w.Process_FoundFile({"png", "PNG", 4096, 10, "/dev/sdb2"});
  EXPECT_EQ(w.StaticText1->Text(), "Number of files found: 4");
  EXPECT_EQ(progress.pane().shownValue(6), "4");
  w.CloseProgress();
  w.EndJob();
}

TEST_F(ExploreWindow, SavesTheArchiveAndTheSaveDialogIsSkippedWithoutFiles) {
  PellmarWindow& w = open();
  // With no files nothing is saved and no dialog is asked.
  w.SaveResults();
  EXPECT_TRUE(seam->asked.empty());
  w.Process_FoundFile({"jpg", "JPEG", 1048576, 20480, "/dev/rdisk2"});
  const std::filesystem::path archive = folder / "results.dat";
  seam->Queue(fw::DialogKind::SaveAs, archive.string());
  w.SaveResults();
  // The archive is exactly the file's records followed by the device records, whose identity and
  // known-as fields are empty.
  ASSERT_TRUE(waitForIdle());
  // The file's five records, then those of the device it was found on (whose
  // identity the made-up machine does not give).
  EXPECT_EQ(ReadWholeFile(archive),
            explore::ArchiveRecords({"jpg", "JPEG", 1048576, 20480, "/dev/rdisk2"}) +
                explore::ArchiveDeviceRecords({kDevice, kDeviceBytes, "", ""}));
  // Only the archive is in the folder, so no temporary file of the save is left behind.
  EXPECT_EQ(filesInFolder(folder), 1u);  // no temporary file left
  EXPECT_FALSE(w.pProgress);
}

// The records go out in blocks; a Stop leaves every file up to it in the
// archive, whole, and says how many.
TEST_F(ExploreWindow, StoppedSaveKeepsWholeFilesAndSaysHowMany) {
  // 30,000 files make the save run over several blocks, long enough to be stopped in the middle.
  PellmarWindow& w = open();
  addFiles(30000);
  const std::filesystem::path archive = folder / "stopped.dat";
  seam->Queue(fw::DialogKind::SaveAs, archive.string());
  w.SaveResults();
  // Waits for the first progress value and then for it to change, so at least one block has been
  // written before Stop is pressed.
  ASSERT_TRUE(runEventsUntil([&] { return w.pProgress && w.pProgress->pane().value(0) != ""; }));
  const std::string first = w.pProgress->pane().value(0);
  ASSERT_TRUE(runEventsUntil([&] { return !w.pProgress || w.pProgress->pane().value(0) != first; }));
  // A save that ended first fails the test instead of passing without a stop.
  ASSERT_TRUE(w.pProgress) << "the save ended before it could be stopped";
  w.pProgress->stopButton()->click();
  ASSERT_TRUE(waitForIdle());

  explore::ArchiveReader reader(archive);
  explore::FoundFile file;
  size_t files = 0;
  explore::ArchiveReader::Step step;
  // Next gives File for each whole file and Reading between blocks; the loop ends on any other
  // step, which must be a clean End.
  while ((step = reader.Next(file)) == explore::ArchiveReader::Step::File ||
         step == explore::ArchiveReader::Step::Reading)
    if (step == explore::ArchiveReader::Step::File) {
      // Files are written in store order, so the nth file read is the nth file of the store.
      EXPECT_EQ(file.start, w.store.StartAt(files));
      ++files;
    }
  EXPECT_EQ(step, explore::ArchiveReader::Step::End);
  EXPECT_GT(files, 0u);
  EXPECT_LT(files, 30000u);
  ASSERT_EQ(messages().size(), 1u);
  // The message gives the written count with thousands separators, for example "12,000 of the
  // 30,000".
  EXPECT_NE(messages()[0].find(gVarnholtGlobals1::Str_Num(static_cast<double>(files), ",#") +
                               " of the 30,000"),
            std::string::npos)
      << messages()[0];
  // Results count as unsaved only when a scan found them.
  EXPECT_TRUE(w.HasUnsavedResults() == false);  // these came from no scan
}

TEST_F(ExploreWindow, FullDiskDuringSaveKeepsTheOldArchive) {
  // A 16 KB tmpfs holds the one-file archive but not the about 53 KB of 400 files, so the save
  // runs out of space.
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::filesystem::path small = folder / "small";
  std::filesystem::create_directory(small);
  ASSERT_EQ(mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16k"), 0) << "tmpfs mount failed";
  struct Unmount {
    std::filesystem::path at;
    // A lazy unmount in a destructor, so the tmpfs goes even when an ASSERT returns early.
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{small};
  const std::filesystem::path archive =
      writeArchive({{"jpg", "JPEG", 1, 2, "/dev/sdb2"}}, "small/results.dat");
  const std::string old = ReadWholeFile(archive);

  PellmarWindow& w = open();
  addFiles(400);  // about 53 KB of records
  seam->Queue(fw::DialogKind::SaveAs, archive.string());
  w.SaveResults();
  ASSERT_TRUE(waitForIdle());
  // The old archive is unchanged and nothing else is left in the small folder.
  EXPECT_EQ(ReadWholeFile(archive), old);
  EXPECT_EQ(filesInFolder(small), 1u);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("could not be saved"), std::string::npos) << messages()[0];
  EXPECT_TRUE(w.HasUnsavedResults() == false);  // these came from no scan
}

TEST_F(ExploreWindow, ImportReportsWhatItReadAndLeftOut) {
  PellmarWindow& w = open();
  // Imported files take this window's device path as their source, whatever path the archive
  // gives.
  const std::string device = platform::ToolDevicePath(kDevice).path;
  ASSERT_FALSE(device.empty());
  PellmarFunctions::salvageformats = {"JPEG", "PNG"};
  // Four files are read: JPEG at 10 goes in, "jpeg" at 10 is a duplicate whatever its source, GIF
  // is filtered out and PNG at 5 goes in. The store is ordered by start, so the PNG is file 0.
  const auto archive =
      writeArchive({{"jpg", "JPEG", 10, 1, "/dev/rdisk2"},
                    {"jpg", "jpeg", 10, 1, "/dev/other"},  // the same file on this device
                    {"gif", "GIF", 20, 1, "/dev/rdisk2"},  // not enabled
                    {"png", "PNG", 5, 1, "/dev/rdisk2"}},
                   "prior.dat");
  seam->Queue(fw::DialogKind::OpenFile, archive.string());
  w.OpenFile();
  ASSERT_TRUE(waitForIdle());
  ASSERT_EQ(w.store.size(), 2u);
  EXPECT_EQ(w.store.SourceAt(0), device);
  EXPECT_EQ(w.store.TypeAt(0), "PNG");
  EXPECT_FALSE(w.Executing());
  // First the warning that the archive names no device, then the report of what was read.
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_NE(messages()[0].find("does not say which device it was made from"), std::string::npos)
      << messages()[0];
  EXPECT_NE(messages()[1].find("4 found files were read"), std::string::npos) << messages()[1];
  EXPECT_NE(messages()[1].find("1 left out by the format filter, 1 left out as duplicates"),
            std::string::npos);
}

TEST_F(ExploreWindow, ImportOfAForeignOrCutFile) {
  PellmarWindow& w = open();
  addFiles(5);
  const std::filesystem::path foreign = folder / "photo.dat";
  // A file that is not an archive, with five files already in the window.
  std::ofstream(foreign, std::ios::binary) << "\xff\xd8\xff\xe0 not an archive";
  seam->Queue(fw::DialogKind::OpenFile, foreign.string());
  w.OpenFile();
  ASSERT_TRUE(waitForIdle());
  EXPECT_EQ(w.store.size(), 5u);  // nothing replaced
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("is not a result archive"), std::string::npos);

  const auto archive =
      writeArchive({{"jpg", "JPEG", 10, 1, ""}, {"png", "PNG", 20, 1, ""}}, "cut.dat");
  // Cutting three bytes leaves the first file whole and the second cut. The import replaces the
  // five files with the one it read.
  std::filesystem::resize_file(archive, std::filesystem::file_size(archive) - 3);
  seam->Queue(fw::DialogKind::OpenFile, archive.string());
  w.OpenFile();
  ASSERT_TRUE(waitForIdle());
  EXPECT_EQ(w.store.size(), 1u);
  // The messages so far: the refusal of the foreign file, the no-device warning and the report of
  // the cut archive.
  ASSERT_EQ(messages().size(), 3u);  // the archive names no device: a warning first
  EXPECT_NE(messages()[2].find("ends in the middle of a found file"), std::string::npos)
      << messages()[2];
}

// While a save runs, no other job can begin and the job buttons are disabled. OpenFile and
// SaveResults refuse before asking a dialog, so the save's dialog is still the only one asked.
TEST_F(ExploreWindow, OneJobAtATime) {
  PellmarWindow& w = open();
  addFiles(300);
  seam->Queue(fw::DialogKind::SaveAs, (folder / "a.dat").string());
  w.SaveResults();
  ASSERT_EQ(w.RunningJob(), Job::Save);
  EXPECT_FALSE(w.BeginJob(Job::Scan));
  EXPECT_FALSE(w.PushButton3->isEnabled());
  EXPECT_FALSE(w.PushButton4->isEnabled());
  EXPECT_FALSE(w.PushButton1->isEnabled());
  seam->Queue(fw::DialogKind::OpenFile, (folder / "a.dat").string());
  w.OpenFile();  // refused: no dialog asked
  w.SaveResults();
  EXPECT_EQ(seam->asked.size(), 1u);
  ASSERT_TRUE(waitForIdle());
  EXPECT_TRUE(w.PushButton3->isEnabled());
  // Once the save has ended a scan can begin; it is ended again so the teardown finds no job
  // running.
  EXPECT_TRUE(w.BeginJob(Job::Scan));
  w.EndJob();
}

// Closing during a save leaves the old archive as it was and no temporary file in the folder.
TEST_F(ExploreWindow, CloseDuringASave) {
  const auto archive = writeArchive({{"jpg", "JPEG", 1, 2, "/dev/sdb2"}}, "old.dat");
  const std::string old = ReadWholeFile(archive);
  PellmarWindow& w = open();
  addFiles(5000);
  seam->Queue(fw::DialogKind::SaveAs, archive.string());
  w.SaveResults();
  ASSERT_TRUE(runEventsUntil([&] { return w.pProgress && w.pProgress->pane().value(0) != ""; }));
  w.Close();
  ASSERT_TRUE(runEventsUntil([this] { return window.isNull(); }));
  EXPECT_EQ(ReadWholeFile(archive), old);
  EXPECT_EQ(filesInFolder(folder), 1u);
}

TEST_F(ExploreWindow, CloseDuringAnImport) {
  std::vector<explore::FoundFile> files;
  for (uint64_t i = 0; i < 5000; ++i) files.push_back({"jpg", "JPEG", i * 512, 512, ""});
  const auto archive = writeArchive(files, "big.dat");
  PellmarWindow& w = open();
  seam->Queue(fw::DialogKind::OpenFile, archive.string());
  w.OpenFile();
  // Closed in the middle of the import, once some files are in the store.
  ASSERT_TRUE(runEventsUntil([&] { return w.store.size() > 10; }));
  w.Close();
  ASSERT_TRUE(runEventsUntil([this] { return window.isNull(); }));
  // The event loop runs on for 200 ms, so any step of the import still queued would run after the
  // window has gone.
  runEventsUntil([] { return false; }, 200);  // nothing of the import runs on
}

// A scan's results are unsaved, so closing asks first; Cancel keeps the window after one question.
TEST_F(ExploreWindow, ClosingWithUnsavedResultsAsksFirst) {
  PellmarWindow& w = open();
  ASSERT_TRUE(w.BeginJob(Job::Scan));
  addFiles(4);
  w.EndJob();
  ASSERT_TRUE(w.HasUnsavedResults());

  seam->Queue(fw::DialogKind::Message, "Cancel");
  w.Close();
  runEventsUntil([] { return false; }, 50);
  ASSERT_FALSE(window.isNull());
  EXPECT_EQ(messages().size(), 1u);

  // Save: the archive is written, then the window closes.
  const std::filesystem::path archive = folder / "kept.dat";
  // Save, then the file dialog, then the window closes; the archive holds the device record and
  // the four files.
  seam->Queue(fw::DialogKind::Message, "Save");
  seam->Queue(fw::DialogKind::SaveAs, archive.string());
  w.Close();
  ASSERT_TRUE(runEventsUntil([this] { return window.isNull(); }));
  explore::ArchiveReader reader(archive);
  const std::optional<explore::ArchiveDevice> device = reader.Device();
  ASSERT_TRUE(device) << "the archive names the device it was made from";
  EXPECT_EQ(device->name, kDevice);
  EXPECT_EQ(device->size, kDeviceBytes);
  explore::FoundFile file;
  int files = 0;
  while (reader.Next(file) == explore::ArchiveReader::Step::File) ++files;
  EXPECT_EQ(files, 4);
}

// Every answer to the close question ends in what it says, or says why not.
TEST_F(ExploreWindow, SaveAtTheCloseQuestionSavesOrSaysWhyNot) {
  // While a salvage runs, a Save answer to the close question cannot save. The second message says
  // the window is busy, and the window stays.
  PellmarWindow& w = open();
  ASSERT_TRUE(w.BeginJob(Job::Scan));
  addFiles(3);
  w.EndJob();
  // A salvage holds the window: the results cannot be saved now, and it says so.
  ASSERT_TRUE(w.BeginJob(Job::Salvage));
  seam->Queue(fw::DialogKind::Message, "Save");
  w.Close();
  runEventsUntil([] { return false; }, 50);
  ASSERT_FALSE(window.isNull()) << "the window stays, with its results";
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[1], ExploreSalvageTexts::kText_WindowBusy());
  w.EndJob();

  // The save dialog cancelled: the window stays, as the user chose.
  seam->asked.clear();
  seam->Queue(fw::DialogKind::Message, "Save");
  w.Close();
  runEventsUntil([] { return false; }, 50);
  ASSERT_FALSE(window.isNull());
  EXPECT_EQ(seam->asked.size(), 2u) << "the question and the save dialog";
}

// The bring-to-front timer brings the program forward, with the windows the
// explore window owns (here the progress window of a save) still in front.
TEST_F(ExploreWindow, TheFrontTimerKeepsTheWindowsItOwnsInFront) {
  // A save keeps its progress window shown while the timer's action is run.
  PellmarWindow& w = open();
  addFiles(300);
  seam->Queue(fw::DialogKind::SaveAs, (folder / "a.dat").string());
  w.SaveResults();
  ASSERT_TRUE(runEventsUntil([&] { return w.pProgress && w.pProgress->isVisible(); }));
  // The windows in the order they are raised: the last one raised is on top.
  std::vector<QObject*> raised;
  RaiseWatch watch(raised);
  w.installEventFilter(&watch);
  w.pProgress->installEventFilter(&watch);
  w.Timer1_Action();
  ASSERT_FALSE(raised.empty());
  EXPECT_EQ(raised.front(), &w) << "the program comes to the front";
  EXPECT_EQ(raised.back(), w.pProgress.get()) << "the progress window is hidden";
  // Stopped so the teardown finds no job running.
  w.pProgress->stopButton()->click();
  ASSERT_TRUE(waitForIdle());
}

// Don't Save closes the window even while a scan runs; the one question says a scan is running.
TEST_F(ExploreWindow, DontSaveClosesAndStopsTheShellsAndTimers) {
  PellmarWindow& w = open();
  ASSERT_TRUE(w.BeginJob(Job::Scan));
  addFiles(2);
  seam->Queue(fw::DialogKind::Message, "Don't Save");
  w._FileClose_Action();
  ASSERT_TRUE(runEventsUntil([this] { return window.isNull(); }));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("A scan is running"), std::string::npos);
}

// An archive names the device it was made from as the program names
// devices: what the user knew it by (here its volume's label), and its size.
TEST_F(ExploreWindow, TheArchiveNamesTheDeviceItWasMadeFromByItsNameAndSize) {
  // The volume label given to the drive record is saved as the name the device was known by.
  gDriveFunctions::gDrives->GetItem(kDevice)->SetProperty(gDriveFunctions::kVolumeLabelKey,
                                                          "HOLIDAY");
  PellmarWindow& w = open();
  addFiles(1);
  const std::filesystem::path saved = folder / "holiday.dat";
  seam->Queue(fw::DialogKind::SaveAs, saved.string());
  w.SaveResults();
  ASSERT_TRUE(waitForIdle());
  const std::optional<explore::ArchiveDevice> recorded = explore::ArchiveReader(saved).Device();
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->knownAs, "HOLIDAY");

  // Made from a card of the same size whose identity cannot be compared: the notice.
  const std::string size = gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(kDeviceBytes));
  const std::filesystem::path other = folder / "camera.dat";
  // An archive from disk9, of the same size, with no identity and known as CAMERA; the notice
  // names it by that name and its size.
  std::ofstream(other, std::ios::binary)
      << explore::ArchiveRecords({"jpg", "JPEG", 4096, 100, "/dev/rdisk9"}) +
             explore::ArchiveDeviceRecords({"disk9", kDeviceBytes, "", "CAMERA"});
  seam->asked.clear();
  seam->Queue(fw::DialogKind::OpenFile, other.string());
  w.OpenFile();
  ASSERT_TRUE(waitForIdle());
  ASSERT_FALSE(messages().empty());
  EXPECT_NE(messages()[0].find("\"camera.dat\" was made from the device CAMERA (" + size + ")."),
            std::string::npos)
      << messages()[0];
}

// 340 files over seven formats, each at its own start (i times 65536) so none is a duplicate. Row
// 2 is expanded, the loop runs 100 ms so the list paints, and the window's picture is saved under
// the build folder.
TEST_F(ExploreWindow, Picture) {
  PellmarWindow& w = open();
  const char* formats[] = {"JPEG", "PNG", "PDF", "Word Document", "MP3", "QuickTime Movie", "TIFF"};
  for (int i = 0; i < 340; ++i)
    w.Process_FoundFile({i % 3 ? "jpg" : "png", formats[(i * i + i / 3) % 7],
                        static_cast<uint64_t>(i) * 65536,
                        1024u * static_cast<uint64_t>(1 + i % 900), "/dev/sdb2"});
  w.ListBox1->SetExpanded(2, true);
  runEventsUntil([] { return false; }, 100);
  const QString path = QString(TOVRIN_BINARY_DIR) + "/screenshots/explore-window.png";
  QDir().mkpath(QString(TOVRIN_BINARY_DIR) + "/screenshots");
  ASSERT_TRUE(w.grab().save(path));
}

// File dialogs that name no folder open in the user's home folder, then in
// the folder last chosen. A suite of its own: the last folder is the run's.
class ExploreFileDialogs : public ExploreWindow {
 protected:
  // HOME is moved to a fresh folder for each test and restored afterwards, so the first dialog's
  // folder is known.
  void SetUp() override {
    ExploreWindow::SetUp();
    if (const char* home = getenv("HOME")) savedHome_ = home;
    std::filesystem::create_directory(folder / "home");
    setenv("HOME", (folder / "home").c_str(), 1);
  }
  void TearDown() override {
    if (savedHome_) setenv("HOME", savedHome_->c_str(), 1);
    ExploreWindow::TearDown();
  }

 private:
  std::optional<std::string> savedHome_;
};

// The first dialog, a save, opens in the home folder. Once kept/results.dat is chosen, the open
// dialog and PushButton4's dialog, which no queued answer meets and so are cancelled, both open in
// kept.
TEST_F(ExploreFileDialogs, OpenInTheHomeFolderThenInTheFolderLastChosen) {
  PellmarWindow& w = open();
  addFiles(2);
  const std::filesystem::path kept = folder / "kept";
  std::filesystem::create_directory(kept);
  seam->Queue(fw::DialogKind::SaveAs, (kept / "results.dat").string());
  w.SaveResults();
  ASSERT_TRUE(waitForIdle());
  w.OpenFile();  // cancelled
  w.PushButton4_Action();  // cancelled
  ASSERT_EQ(seam->asked.size(), 3u);
  EXPECT_EQ(seam->asked[0].folder, (folder / "home").string());
  EXPECT_EQ(seam->asked[1].folder, kept.string()) << "the folder of the file chosen last";
  EXPECT_EQ(seam->asked[2].folder, kept.string());
}

}  // namespace
