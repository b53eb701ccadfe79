// The runs of the quick-recovery window, played line by line: a scripted
// shell takes the place of the tools, and each step says what the window
// wrote back, whether the sheet is still open, what it shows, which timer
// is armed and what the user was told.
#include <QTest>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "formats/SalvageState.h"
#include "framework/Buttons.h"
#include "framework/Containers.h"
#include "framework/ListBox.h"
#include "framework/Sound.h"
#include "framework/TextControls.h"
#include "platform/BlockDevices.h"
#include "quickrecovery/PellmarUndeleteWindow.h"
#include "quickrecovery/RunTexts.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"
#include "tests/quickrecovery/WindowFixture.h"
#include "tests/support/EventLoop.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;
namespace T = QuickRecoveryTexts;

namespace {

// The window with the tools played by the test.
class ScriptedWindow : public PellmarUndeleteWindow {
 public:
  using PellmarUndeleteWindow::PellmarUndeleteWindow;
  // Every line the window sends to the shell, in order; each step of the table compares only the
  // slice added during that step.
  std::vector<std::string> written;
  // Set by Shell_Start, cleared by Shell_End and read back through Shell_IsRunning, so a step that
  // closes the sheet can check that the shell was ended.
  bool running = false;
  int ends = 0;

 protected:
  // Capturing in place of sending lets each step see exactly what the window would have written to
  // the tools.
  void Shell_WriteLine(const std::string& text) override { written.push_back(text); }
  void Shell_SignIn() override {}
  void Shell_Start() override { running = true; }
  void Shell_End() override {
    running = false;
    ++ends;
  }
  bool Shell_IsRunning() override { return running; }
  // Every field shows every value: the sheet's clock moves on two seconds a reading.
  PellmarProgressWindow* Progress_Create() override {
    // The lambda owns its counter, so each new sheet starts again from 0 and reads 2, 4, 6 on
    // successive calls.
    return new PellmarProgressWindow([now = 0.0]() mutable { return now += 2; });
  }
};

// Builds a block-map line: "VDB,Blankspace", the count, then each range's start and length, every
// number zero-padded to 20 digits. For example, ({{8, 8}}, 900) gives the prefix followed by 900,
// 8 and 8 as three 20-digit fields. The count is not checked against the ranges, which the "count
// beyond the records present" script relies on.
std::string freeRangeLine(const std::vector<std::pair<uint64_t, uint64_t>>& ranges,
                          uint64_t count) {
  // 20 digits plus the terminating NUL; a uint64_t has at most 20 decimal digits, so no field is
  // cut.
  char field[21];
  std::string line = "VDB,Blankspace";
  snprintf(field, sizeof field, "%020llu", static_cast<unsigned long long>(count));
  line += field;
  for (const auto& [start, length] : ranges) {
    snprintf(field, sizeof field, "%020llu", static_cast<unsigned long long>(start));
    line += field;
    snprintf(field, sizeof field, "%020llu", static_cast<unsigned long long>(length));
    line += field;
  }
  return line;
}

// A written line matches when equal, or, for an expectation ending "*", when it begins so.
bool matches(const std::string& written, const std::string& expected) {
  // With the star removed, rfind at position 0 succeeds only when the rest is a prefix of the
  // write.
  if (!expected.empty() && expected.back() == '*')
    return written.rfind(expected.substr(0, expected.size() - 1), 0) == 0;
  return written == expected;
}

class QuickRecoveryRun : public QuickRecoveryFixture {
 protected:
  // Each test gets its own temporary output folder, and the global sudo and tool-root prefixes are
  // set before any window is made.
  void SetUp() override {
    QuickRecoveryFixture::SetUp();
    std::string pattern = (fs::temp_directory_path() / "tovrin-recovery-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the created path afterwards; a null
    // return fails the set-up.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    output_ = pattern;
    gVarnholtGlobals1::gSudo = "sudo -p Password: ";
    gVarnholtGlobals1::gCLIRoot = "nice -n -10 /bundle/";
  }
  void TearDown() override {
    // remove_all also takes away every dated sub-folder the runs created.
    fs::remove_all(output_);
    QuickRecoveryFixture::TearDown();
  }
  // The folder answer is queued before the button is pressed because the button asks for the
  // folder at once and consumes the queued answer.
  void start(ScriptedWindow& window, const std::string& folder) {
    seam_->Queue(fw::DialogKind::SelectFolder, folder);
    window.PushButton1_Action();
  }
  // The answer expected at an undelete run's "SourceFile" prompt: "-d ", the raw device path of
  // disk5s1 in the fake system, then "//".
  std::string sourceAnswer() const {
    return "-d " + platform::RawDevicePath(system_.paths(), "disk5s1") + "//";
  }
  fs::path output_;
};

}  // namespace

TEST_F(QuickRecoveryRun, TranscriptTable) {
  struct Step {
    // Angle-bracketed inputs are driver actions rather than tool lines: start the run, end the
    // shell, click Stop, or fire the completion or the full-disk timer.
    std::string in;  // a tool line, or <start>, <done>, <stop>, <completion>, <full>
    std::vector<std::string> writes;
    // Whether the progress sheet is still open after the step; false also requires the scripted
    // shell to have ended.
    bool sheet;
    const char* status = nullptr;  // nullptr: not looked at
    // Likewise nullptr: the file-count field is not checked.
    const char* files = nullptr;
    // A timer counts as armed when its mode is single-shot.
    bool completionArmed = false;
    bool fullArmed = false;
    // Compared as a prefix of the single new message; empty means that no message may appear at
    // this step.
    std::string message = {};  // the start of a message shown at this step
  };
  struct Script {
    const char* name;
    const char* device;
    const char* title;
    std::vector<Step> steps;
  };
  const std::string saved0 = T::kText_NoFileSaved();
  // The -l and -t values are disk5's Size, 4026531840, from the fixture; the trailing "*" lets the
  // rest of the line vary.
  const std::string salvageLine =
      "-1 -o 0 -l 4026531840 -t 4026531840 -b 512 -x 11111 -e disk  -a *";
  // Ranges of blocks 100 to 150, 300 to 320 and 1000 to 1010, with a count of 3.
  const std::string rangeLines = freeRangeLine({{100, 50}, {300, 20}, {1000, 10}}, 3);
  // In the undelete scripts, each expected -r entry is start:length times 512. For example, the
  // block range 100,50 becomes 51200:25600 even after a map line reporting a block size of 4096.
  // The -t value is disk5s1's size, 2147483648. A single range with a count of 900 still yields
  // only 4096:4096.
  const Script scripts[] = {
      {"salvage to the end",
       "disk5",
       "Salvage",
       {{"<start>", {}, true, "Searching", "0"},
        {"Dastrel,prompt:", {salvageLine}, true},
        {"Dastrel,SourceFile,prompt:", {"-d *"}, true},
        {"Dastrel,1048576,FilesCreated,3", {}, true, "Processing", "3"},
        {"Dastrel,BadBlock,7", {}, true, "Processing", "3"},
        {"Dastrel,prompt:", {"q"}, true},
        {"Dastrel,2097152,Finished", {}, true, nullptr, nullptr, true},
        {"ALLDONE", {}, true, nullptr, nullptr, true},
        {"<done>", {}, true, nullptr, nullptr, true}}},
      {"three free ranges, nothing written at the map's end",
       "disk5s1",
       "Undelete",
       {{"<start>", {}, true, "Searching"},
        {"VDB,blockSize,4096", {}, true},
        {"VDB,totalBlocks,1000", {}, true},
        {rangeLines, {}, true},
        {"Quorrel,COMPLETED", {}, true},
        // all three on one line: one prompt and one source answer for the block
        {"Dastrel,prompt:",
         {"-1 -r 51200:25600,153600:10240,512000:5120 -b 512 -x 11111 -e disk  -t 2147483648  "
          "-a *"},
         true},
        {"Dastrel,SourceFile,prompt:", {"-d *"}, true},
        {"Dastrel,prompt:", {"q"}, true},
        {"Dastrel,0,Finished", {}, true, nullptr, nullptr, true}}},
      {"an error line ends the run with the scanner's message",
       "disk5",
       "Salvage",
       {{"<start>", {}, true},
        {"Dastrel,prompt:", {salvageLine}, true},
        {"Dastrel,Error,cannot write JPEG/File1.jpg: File too large",
         {},
         false,
         nullptr,
         nullptr,
         false,
         false,
         T::kText_ScannerError("cannot write JPEG/File1.jpg: File too large")},
        {"Dastrel,prompt:", {}, false}}},
      {"ALLDONE and the shell's end without Finished",
       "disk5",
       "Salvage",
       {{"<start>", {}, true},
        {"Dastrel,prompt:", {salvageLine}, true},
        {"ALLDONE", {}, true},
        {"<done>", {}, false, nullptr, nullptr, false, false, T::kText_ToolEndedUnfinished()}}},
      {"the block map fails",
       "disk5s1",
       "Undelete",
       {{"<start>", {}, true},
        {"Quorrel,ERROR,not a FAT or HFS+ volume",
         {},
         false,
         nullptr,
         nullptr,
         false,
         false,
         T::kText_FreeSpaceUnreadable("not a FAT or HFS+ volume")}}},
      {"the device goes while its free space is mapped",
       "disk5s1",
       "Undelete",
       {{"<start>", {}, true},
        {"Quorrel,DeviceGone",
         {},
         false,
         nullptr,
         nullptr,
         false,
         false,
         T::kText_DeviceRemoved()}}},
      {"no map at all before the scanner asks",
       "disk5s1",
       "Undelete",
       {{"<start>", {}, true},
        {"Dastrel,prompt:",
         {},
         false,
         nullptr,
         nullptr,
         false,
         false,
         T::kText_FreeSpaceUnreadable("")}}},
      {"a fatal read error, then a prompt",
       "disk5s1",
       "Undelete",
       {{"<start>", {}, true},
        {"VDB,blockSize,512", {}, true},
        {rangeLines, {}, true},
        {"Quorrel,COMPLETED", {}, true},
        {"Dastrel,prompt:", {"-1 -r 51200:25600,*"}, true},
        {"FATALDISKERROR:read error at 51712", {}, true},
        {"Dastrel,prompt:", {"q"}, true},
        {"Dastrel,512,Finished", {}, true, nullptr, nullptr, true},
        {"<completion>",
         {},
         false,
         nullptr,
         nullptr,
         false,
         false,
         T::kText_DeviceReadFailed("read error at 51712")}}},
      {"the output disk is full, then Finished",
       "disk5",
       "Salvage",
       {{"<start>", {}, true},
        {"Dastrel,prompt:", {salvageLine}, true},
        {"Dastrel,65536,DiskFull", {}, true, nullptr, nullptr, false, true},
        {"Dastrel,65536,Finished", {}, true, nullptr, nullptr, false, true},
        {"<full>",
         {},
         false,
         nullptr,
         nullptr,
         false,
         false,
         L::kText_InsufficientSpaceOnThisDisk()}}},
      {"a count beyond the records present",
       "disk5s1",
       "Undelete",
       {{"<start>", {}, true},
        {"VDB,blockSize,512", {}, true},
        {freeRangeLine({{8, 8}}, 900), {}, true},
        {"Quorrel,COMPLETED", {}, true},
        {"Dastrel,prompt:", {"-1 -r 4096:4096 -b 512 *"}, true},
        {"Dastrel,prompt:", {"q"}, true}}},
      {"Stop acts at once, and a later line ends the shell",
       "disk5",
       "Salvage",
       {{"<start>", {}, true},
        {"<stop>", {}, false, nullptr, nullptr, false, false, T::kText_RunStopped()},
        {"Dastrel,prompt:", {}, false}}},
  };

  // Each script gets a new window and plays its steps in order.
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    ScriptedWindow window(script.device, script.title);
    window.Show();
    for (size_t i = 0; i < script.steps.size(); ++i) {
      const Step& step = script.steps[i];
      SCOPED_TRACE("step " + std::to_string(i) + ": " + step.in.substr(0, 40));
      // Snapshots taken before the step, so that only what this step caused is compared.
      const size_t writtenBefore = window.written.size();
      const size_t messagesBefore = messages().size();
      if (step.in == "<start>") {
        start(window, output_.string());
        // An undelete run queues two commands and a salvage run one.
        EXPECT_EQ(window.gAuthenticatedShell1.commandslist.size(), window.UndeleteMode() ? 2u : 1u);
        EXPECT_TRUE(window.running);
      } else if (step.in == "<done>") {
        window.gAuthenticatedShell1_Done();
      } else if (step.in == "<stop>") {
        QTest::mouseClick(window.myprogress->PushButton1, Qt::LeftButton);
      } else if (step.in == "<completion>") {
        window.Timer_CompletedScanning_Action();
      } else if (step.in == "<full>") {
        window.Timer_RanOutOfSpace_Action();
      } else {
        window.gAuthenticatedShell1_GotLine(step.in);
      }
      const std::vector<std::string> writes(window.written.begin() + writtenBefore,
                                            window.written.end());
      // ASSERT ends the step on a count mismatch, so the loop below never indexes past either
      // vector.
      ASSERT_EQ(writes.size(), step.writes.size());
      for (size_t w = 0; w < writes.size(); ++w)
        EXPECT_TRUE(matches(writes[w], step.writes[w])) << writes[w];
      EXPECT_EQ(window.myprogress != nullptr, step.sheet);
      // The status and file fields are read only while the sheet exists and the step names a
      // value.
      if (window.myprogress && step.status) {
        EXPECT_EQ(window.myprogress->status->Text(), step.status);
      }
      if (window.myprogress && step.files) {
        EXPECT_EQ(window.myprogress->filecount->Text(), step.files);
      }
      EXPECT_EQ(window.Timer_CompletedScanning.Mode() == fw::TimerMode::Single,
                step.completionArmed);
      EXPECT_EQ(window.Timer_RanOutOfSpace.Mode() == fw::TimerMode::Single, step.fullArmed);
      const auto shown = messages();
      if (step.message.empty()) {
        EXPECT_EQ(shown.size(), messagesBefore);
      } else {
        ASSERT_EQ(shown.size(), messagesBefore + 1);
        EXPECT_EQ(shown.back().rfind(step.message, 0), 0u) << shown.back();
      }
      // A closed sheet means the run has ended, so the scripted shell must no longer report
      // running.
      if (!step.sheet) {
        EXPECT_FALSE(window.running) << "the shell has ended";
      }
    }
    // Closing between scripts keeps one script's window from carrying into the next.
    window.Close();
  }
}

class Sounds : public QuickRecoveryRun {};

// The end-of-run sound comes with the message that the output disk is full;
// a completed run asks its rename question without a sound, as does a stop.
TEST_F(Sounds, TheGongSoundsWhenTheOutputDiskIsFull) {
  // The DiskFull ending expects the gong and the Finished ending expects no sound.
  const struct {
    const char* ending;  // the scanner's last line
    std::vector<std::string> sounds;
  } cases[] = {{"Dastrel,65536,DiskFull", {"EndGong.au"}}, {"Dastrel,65536,Finished", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    fw::SoundSeam sounds;
    ScriptedWindow window("disk5", "Salvage");
    window.Show();
    start(window, output_.string());
    window.gAuthenticatedShell1_GotLine("Dastrel,prompt:");
    window.gAuthenticatedShell1_GotLine(c.ending);
    // Handling the line itself plays nothing; the sound belongs with the ending's message, which
    // only appears once the event loop runs.
    EXPECT_TRUE(sounds.played.empty()) << "nothing before the ending's message";
    const size_t before = messages().size();
    // Events are pumped until a new message is recorded, and only then are the sounds compared.
    ASSERT_TRUE(runEventsUntil([&] { return messages().size() > before; }));
    EXPECT_EQ(sounds.played, c.sounds);
    window.Close();
  }
}

TEST_F(Sounds, EachClickOnACategoryPictureSoundsTheClick) {
  PellmarUndeleteWindow window("disk5s1", L::kCaption_Undelete());
  window.Show();
  // Waiting for exposure makes the clicks land on laid-out cells.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  fw::SoundSeam sounds;
  for (const int cell : {1, 1, 0})
    QTest::mouseClick(window.ListBox1->viewport(), Qt::LeftButton, {}, QPoint(cell * 100 + 50, 50));
  EXPECT_EQ(sounds.played, std::vector<std::string>(3, "click.aif"));
  EXPECT_EQ(PellmarFunctions::gPrefs_SalvageFilter, "11111");
}

TEST_F(QuickRecoveryRun, WalkBookkeepingAndTheFilterTakenAtStart) {
  ScriptedWindow window("disk5s1", "Undelete");
  start(window, output_.string());
  // The option line written later must still carry the filter taken at start, 11111, and not this
  // later value.
  PellmarUndeleteWindow::SetSalvageFilter("00100");  // another window's click, during the run
  for (const std::string& line :
       {std::string("VDB,blockSize,4096"), freeRangeLine({{100, 50}, {300, 20}, {1000, 10}}, 3),
        std::string("Quorrel,COMPLETED")})
    window.gAuthenticatedShell1_GotLine(line);
  window.gAuthenticatedShell1_GotLine("Dastrel,prompt:");
  EXPECT_NE(window.written.back().find(" -x 11111 "), std::string::npos) << window.written.back();
  // The scanner's count runs on across the ranges of its line: the range it
  // is in, and so what lies before it in no range, follows from the count.
  const struct {
    uint64_t scannedSectors;
    double skippedSectors;
  } counts[] = {{10, 100}, {50 + 5, 100 + (300 - 150)}, {70 + 3, 250 + (1000 - 320)}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.scannedSectors);
    // The scanner reports bytes, so sectors are multiplied by 512.
    window.gAuthenticatedShell1_GotLine("Dastrel," + std::to_string(c.scannedSectors * 512) +
                                        ",FilesCreated,1");
    // Compared in bytes. At 10 sectors the bar expects (110 * 512) / 2147483648 * 100, truncated
    // to 0.
    EXPECT_EQ(window.scanskipped, c.skippedSectors * 512);
    // The percentage: the scanner's bytes plus what lies before them in no range.
    EXPECT_EQ(window.myprogress->ProgressBar1->Value(),
              static_cast<int>((c.scannedSectors + c.skippedSectors) * 512 / 2147483648.0 * 100));
  }
}

TEST_F(QuickRecoveryRun, StartChecksBeforeAnythingIsMade) {
  // Cancelled: nothing happens.
  {
    ScriptedWindow window("disk5", "Salvage");
    // Answering the folder dialog with nullopt acts as Cancel.
    seam_->Queue(fw::DialogKind::SelectFolder, std::nullopt);
    window.PushButton1_Action();
    EXPECT_FALSE(window.Output_Folder.has_value());
    EXPECT_EQ(window.myprogress, nullptr);
    EXPECT_TRUE(window.gAuthenticatedShell1.commandslist.empty());
  }
  // A control byte in the folder's path: refused before the sub-folder is made.
  const fs::path odd = output_ / "line\nbreak";
  fs::create_directory(odd);
  {
    ScriptedWindow window("disk5", "Salvage");
    start(window, odd.string());
    EXPECT_EQ(window.myprogress, nullptr);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), T::kText_OptionLineRefused());
    EXPECT_TRUE(fs::is_empty(odd));
  }
  // Two starts into one folder: the second sub-folder gets the next number.
  {
    ScriptedWindow window("disk5", "Salvage");
    start(window, output_.string());
    const std::string first = window.Output_Folder->Name();
    std::ofstream(window.Output_Folder->Path() / "File1.bmp") << "BM";  // saved: the folder stays
    // The run is stopped so that the same window can start again into the same folder.
    window.Progress_Stop();
    start(window, output_.string());
    // The second sub-folder takes the first one's name with " 1" appended.
    EXPECT_EQ(window.Output_Folder->Name(), first + " 1");
    EXPECT_EQ(first.rfind("Salvage ", 0), 0u);
    EXPECT_EQ(window.gAuthenticatedShell1.commandslist.size(), 1u)
        << "the stopped run's queue is gone";
    EXPECT_EQ(window.work.DastrelLines1.size(), 1u);
    EXPECT_EQ(window.work.DastrelLines1[0].substr(window.work.DastrelLines1[0].size() - 3), "///");
  }
}

TEST_F(QuickRecoveryRun, OutputPathNearTheLineLimit) {
  // Folders nested until the run's option line is a few bytes below or above 4095.
  ScriptedWindow probe("disk5", "Salvage");
  start(probe, output_.string());
  ASSERT_EQ(probe.work.DastrelLines1.size(), 1u);
  // The option line's length with the bare temporary folder; each extra byte of path lengthens the
  // line by one byte.
  const size_t base = probe.work.DastrelLines1[0].size();
  probe.Progress_Stop();
  fs::remove_all(probe.Output_Folder->Path());
  for (const auto& [extra, accepted] :
       {std::pair{4095 - base - 1, true}, std::pair{4095 - base + 1, false}}) {
    // extra bytes of path: "/" and a name, in pieces of at most 200 bytes.
    fs::path folder = output_ / (accepted ? "a" : "b");
    // Counts "/" and the one-letter "a" or "b" folder. Each pass adds "/" plus up to 200 x's,
    // chosen so the last pass lands on extra: with 3 bytes left, the piece is min(200, 2) = 2 and
    // adds 3. The ASSERT below confirms that the total is exact.
    size_t added = 2;
    fs::create_directory(folder);
    while (added < extra) {
      const size_t piece = std::min<size_t>(200, extra - added - 1);
      folder /= std::string(std::max<size_t>(piece, 1), 'x');
      added += std::max<size_t>(piece, 1) + 1;
      fs::create_directory(folder);
    }
    ASSERT_EQ(added, extra);
    ScriptedWindow window("disk5", "Salvage");
    start(window, folder.string());
    // One byte over the limit, the start is refused and no sheet opens.
    EXPECT_EQ(window.myprogress != nullptr, accepted) << extra;
    if (accepted) {
      ASSERT_EQ(window.work.DastrelLines1.size(), 1u);
      // base + (4095 - base - 1) = 4094.
      EXPECT_EQ(window.work.DastrelLines1[0].size(), 4094u);
    }
  }
}

TEST_F(QuickRecoveryRun, AFolderOnTheScannedDiskIsRefused) {
  // The scanned disk is the one that holds the test's temporary folder.
  struct stat info {};
  ASSERT_EQ(stat(output_.c_str(), &info), 0);
  // Written as major:minor, so the added vdz disk carries the device number of the disk that holds
  // output_, which makes disk40 that disk.
  const std::string number =
      std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
  system_.addDisk("vdz", 40, number, 2097152, false, false);
  addDriveRecord("disk40", {{"Size", "1073741824"}, {"Preferred Block Size", "512"}});
  ScriptedWindow window("disk40", "Salvage");
  start(window, output_.string());
  // The check comes after start. A major number of 0 is not a real block device and cannot stand
  // for disk40.
  if (major(info.st_dev) == 0)
    GTEST_SKIP() << "the temporary folder has an anonymous device number";
  EXPECT_EQ(window.myprogress, nullptr);
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back(), L::kText_CannotSaveToSalvagedDisk());
  // The refusal comes before any dated sub-folder is made.
  EXPECT_TRUE(fs::is_empty(output_));
}

namespace {

// Counts the listings of the fake system's block-device folder: every
// look-up of a device by its name lists it once.
class BlockFolderListings {
 public:
  // Non-blocking, so Take's read loop ends once the queued events are drained instead of waiting
  // for more; only openings are watched.
  explicit BlockFolderListings(const std::string& folder)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
  }
  ~BlockFolderListings() { ::close(fd_); }
  BlockFolderListings(const BlockFolderListings&) = delete;
  BlockFolderListings& operator=(const BlockFolderListings&) = delete;

  // The listings since the last call: openings of the folder itself.
  int Take() {
    int listings = 0;
    // Aligned so the bytes can be read as inotify_event records.
    alignas(inotify_event) char buffer[65536];
    // On a non-blocking descriptor, read returns -1 when nothing is queued, which ends the loop.
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // A zero len means the event concerns the watched folder itself rather than a named entry
        // inside it; only those openings count as listings.
        if (event->len == 0 && (event->mask & IN_OPEN)) ++listings;
        // Each record is the header plus len bytes of name, so the next record starts right after
        // them.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return listings;
  }

 private:
  int fd_;
};

class FreeSpaceRun : public QuickRecoveryRun {};

}  // namespace

// The cost of a run does not grow with its ranges times the machine's
// devices: the device is looked up once a run, not at every range.
TEST_F(FreeSpaceRun, TheDeviceIsLookedUpOnceARunWhateverItsRanges) {
  BlockFolderListings listings(system_.paths().sysfsRoot + "/block");
  std::vector<int> counts;
  for (const uint64_t ranges : {1, 50, 2000}) {
    SCOPED_TRACE(std::to_string(ranges) + " ranges");
    std::vector<std::pair<uint64_t, uint64_t>> map;
    // One-sector ranges two sectors apart, starting at 100, so no two ranges touch.
    for (uint64_t i = 0; i < ranges; ++i) map.push_back({100 + 2 * i, 1});
    ScriptedWindow window("disk5s1", "Undelete");
    // Drains the openings from window creation, so only the run's listings are counted.
    listings.Take();
    start(window, output_.string());
    for (const char* line : {"VDB,blockSize,512", "VDB,totalBlocks,4194304"})
      window.gAuthenticatedShell1_GotLine(line);
    window.gAuthenticatedShell1_GotLine(freeRangeLine(map, ranges));
    window.gAuthenticatedShell1_GotLine("Quorrel,COMPLETED");
    // Each range gets two answers, the option line and then the source path, and the last prompt
    // gets "q". That makes 2 * ranges + 1 writes, with source answers at index 1 and at index 2 *
    // ranges - 1.
    for (uint64_t i = 0; i < ranges; ++i) {
      window.gAuthenticatedShell1_GotLine("Dastrel,prompt:");
      window.gAuthenticatedShell1_GotLine("Dastrel,SourceFile,prompt:");
    }
    window.gAuthenticatedShell1_GotLine("Dastrel,prompt:");
    ASSERT_EQ(window.written.size(), 2 * ranges + 1);
    EXPECT_EQ(window.written.back(), "q");
    EXPECT_EQ(window.written[1], sourceAnswer());
    EXPECT_EQ(window.written[2 * ranges - 1], sourceAnswer());
    counts.push_back(listings.Take());
    window.Close();
  }
  // Equal counts for 1, 50 and 2000 ranges show that the listings do not grow with the ranges.
  EXPECT_EQ(counts[1], counts[0]);
  EXPECT_EQ(counts[2], counts[0]);
}
