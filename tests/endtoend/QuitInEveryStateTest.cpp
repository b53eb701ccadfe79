// Quit in every state a user quits in: a table of (the window in front x what
// the program is doing), each row driven through the program's own menus and
// keys (Ctrl+Q, File > Quit, closing the main window) or ended by SIGTERM,
// all on one session (one account, screen and card). After the quit
// and its answers the program ends by itself: a message it still showed (a
// stopped scan called complete, an offer to save) would keep it open. And no
// process of it is left: the program, the previewer, the renamer, sudo and
// the tools.
//
// The card is served as a slow disk: while a row holds it, every read of
// its last deleted file waits, so that a scan or a copy is still running
// when the quit comes, however fast the machine. The disk answers again
// once the quit has been answered; a tool that waited there must then end.
// Opening an archive is held running by its size: an archive of a million
// files of the card, which takes the import many seconds. Learning a format
// reads example files of a disk of their own, served slow as the card is:
// the learner waits in its read of the first example's last bytes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HalvickSamples.h"
#include "explore/ArchiveDevice.h"
#include "explore/ExploreTexts.h"
#include "explore/ResultArchive.h"
#include "explore/SalvageTexts.h"
#include "platform/BlockDevices.h"
#include "platform/ProcessRunner.h"
#include "tests/endtoend/Cards.h"
#include "tests/endtoend/EndToEndFixture.h"
#include "tests/endtoend/FormatManager.h"
#include "tests/endtoend/RecoveredFiles.h"
#include "tests/support/WholeFile.h"

namespace fs = std::filesystem;
using namespace endtoend;

namespace {

const std::string kScanProgress = "^Scanning ";
const std::string kSalvageProgress = "^Salvage .*/dev/";  // the device as the user knows it
const std::string kRecoverSheet = "^Salvage$";
const std::string kImportProgress = "^Open - ";
const std::string kRenamer = "^Corvatch$";
constexpr VirtualDesktop::Area kProgressWindow = {0, 0, 400, 460};
constexpr VirtualDesktop::Area kUndeleteWindow = {0, kMenuBar, 510, 406};
// A question's buttons, across its bottom row: its first answer (Quit, Save),
// and the leftmost one of three (Don't Save).
constexpr int kFirstAnswer = 225;
constexpr int kLeftAnswer = 40;
// The explore window comes to the front 3 s after it opens; by then surely.
constexpr auto kExploreToTheFront = std::chrono::seconds(4);

// The last deleted file of the card: where a held card makes its readers wait.
std::pair<uint64_t, uint64_t> lastDeletedFile(const Cards& cards) {
  std::pair<uint64_t, uint64_t> last{0, 0};
  std::istringstream rows(ReadWholeFile(cards.card + ".tsv"));
  for (std::string offset, length, format, sample, state;
       rows >> offset >> length >> format >> sample >> state;)
    if (state == "deleted" && std::stoull(offset) >= last.first)
      last = {std::stoull(offset), std::stoull(length)};
  return last;
}

// An archive of the card's results that takes an import many seconds:
// `files` made-up found files, and the card's device records, as a save of
// the card's explore window writes them.
void writeLongArchive(const std::string& path, const std::string& cardNode, size_t files) {
  const platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  const std::optional<platform::BlockDevice> card =
      platform::FindByKernelName(paths, fs::path(cardNode).filename().string());
  ASSERT_TRUE(card) << cardNode << " is not listed";
  std::string bytes;
  for (size_t i = 0; i < files; ++i) {
    // Each file a start of its own on the card, so that none is a duplicate.
    bytes += explore::ArchiveRecords({"jpg", "JPEG", i * 32, 512, "/dev/" + card->bsdName});
    if (i == 0)
      bytes += explore::ArchiveDeviceRecords(explore::IdentifyDevice(paths, card->bsdName, cardNode));
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

void runOrFail(const std::string& program, const std::vector<std::string>& arguments) {
  const platform::ProcessResult result =
      platform::RunProgram(*platform::FindSystemProgram(program), arguments);
  EXPECT_EQ(result.exitCode, 0) << program << ": " << result.errors;
}

// Ten examples of one made-up format on an ext4 image, each larger than what
// a read of its head brings in with it (the format manager's 8 KB and the
// read-ahead). They are written one after the other, the first one the
// learner is given last, so that its last bytes, where the learner reads
// once it has read the first head, lie far from where anything else reads.
struct ExamplesDisk {
  std::string image;
  std::vector<std::string> names;           // in the order the learner is given them
  std::pair<uint64_t, uint64_t> firstTail;  // on the disk
  uint64_t firstTailInTheFile = 0;
};

ExamplesDisk writeExamplesDisk(const std::string& folder) {
  ExamplesDisk disk{folder + "/examples.img", {}, {}, 0};
  std::vector<std::string> paths = halvick_test::WriteSamples(folder, 10, 1 << 20);
  for (const std::string& path : paths) disk.names.push_back(fs::path(path).filename().string());
  std::rotate(paths.begin(), paths.begin() + 1, paths.end());
  runOrFail("mkfs.ext4", {"-q", "-b", "4096", "-O", "^has_journal", disk.image, "16M"});
  for (const std::string& path : paths)
    runOrFail(
        "debugfs",
        {"-w", "-R", "write \"" + path + "\" " + fs::path(path).filename().string(), disk.image});
  const std::string first = ReadWholeFile(paths.back());
  const size_t tail = 4096;  // as much as the learner reads of an example's end
  const size_t at = ReadWholeFile(disk.image).find(first.substr(first.size() - tail));
  EXPECT_NE(at, std::string::npos) << "the first example's end is not on the disk";
  disk.firstTail = {at, tail};
  disk.firstTailInTheFile = first.size() - tail;
  return disk;
}

// Whether a process of the account is the learner, waiting in its read of
// the bytes at `offset` of a file.
bool learnerReadsAt(const std::string& account, uint64_t offset) {
  std::istringstream processes(ProcessesOfAccount(account));
  for (std::string pid, command; processes >> pid && std::getline(processes, command);) {
    if (command.find("/Halvick") == std::string::npos) continue;
    // The call's number, then its arguments: a file, a buffer, a length, an offset.
    std::istringstream call(ReadWholeFile("/proc/" + pid + "/syscall"));
    long number = -1;
    std::string file, buffer, length, at;
    if (call >> number >> file >> buffer >> length >> at && number == SYS_pread64 &&
        std::stoull(at, nullptr, 16) == offset)
      return true;
  }
  return false;
}

// The files below a folder that a copy kept whole (a file cut short has
// " (cut)" in its name).
size_t wholeFilesBelow(const std::string& folder) {
  size_t whole = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() &&
        entry.path().filename().string().find(" (cut)") == std::string::npos)
      ++whole;
  return whole;
}

mode_t modeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

class QuitInEveryState : public EndToEnd {
 protected:
  // Starts the program and signs in; the main window's id.
  std::string start() {
    const std::string main = startAndSignIn();
    EXPECT_FALSE(main.empty());
    return main;
  }

  std::string openExplore(const std::string& main) {
    return openWorkWindow(main, 2, CardName(), ExploreWindowTitle(), kExploreWindow);
  }

  // Presses the explore window's Start; the scan's progress window.
  std::string startScan(const std::string& explore) {
    desktop().focus(explore);
    desktop().click(explore, kScanButton.x, kScanButton.y);
    return settled(desktop().waitForWindow(kScanProgress), "the scan did not start",
                   kProgressWindow, "scanning");
  }

  // File > Quit in the window's own menu bar (Quit is the menu's last item).
  void quitFromFileMenu(const std::string& window) {
    desktop().raise(window);
    desktop().focus(window);
    desktop().click(window, kFileMenu.x, kFileMenu.y);
    desktop().key("Up");
    desktop().screenshot("file-menu");
    desktop().key("Return");
  }

  void quitWithKey(const std::string& window, const std::string& keys = "ctrl+q") {
    desktop().raise(window);
    desktop().focus(window);
    desktop().key(keys);
  }

  // The next question, answered with a key; false when none came.
  bool answerNext(const std::string& main, const std::string& key, const std::string& picture) {
    const std::string question =
        waitForQuestion(main, "no question: " + picture, std::chrono::seconds(15), picture);
    if (question.empty()) return false;
    answer(question, key);
    return true;
  }

  // A question answered with a click on a button of its row, as a user with
  // a mouse does: a question that another window covers does not get it.
  void click(const std::string& question, int x) {
    desktop().click(question, x, desktop().height(question) - 30);
    EXPECT_TRUE(desktop().waitUntilHidden(question, std::chrono::seconds(10)))
        << "the click did not reach the question";
  }

  // The question about a scan's or the results' saving, answered Don't Save
  // (its leftmost button; no key presses it); what it said goes to `said`.
  bool answerDontSave(const std::string& main, std::string* said = nullptr) {
    const std::string question =
        waitForQuestion(main, "no question about saving", std::chrono::seconds(15), "save-or-not");
    if (question.empty()) return false;
    if (said) *said = textOf(question);
    click(question, kLeftAnswer);
    return true;
  }

  // File > Quit in the explore window, Quit, Save (the scan's or the
  // results' question) into `archive`: the program ends once it is saved.
  void quitSavingAs(const std::string& main, const std::string& explore,
                    const std::string& archive) {
    quitFromFileMenu(explore);
    ASSERT_TRUE(answerNext(main, "Return", "quit-question"));
    ASSERT_TRUE(answerNext(main, "Return", "save-question"));
    ASSERT_TRUE(nameInFileDialog(kSaveDialog, archive, "save-as"));
    EXPECT_TRUE(session_->programEnded(std::chrono::seconds(30))) << "no quit after the save";
  }

  // The disk answers again: a tool that waited there can end.
  void nothingLeft(const std::string& row) {
    session_->ReleaseDisks();
    expectNothingLeft("(" + row + ")");
  }

  // A scan run to its end; the completion and the offer to save answered.
  bool scanToTheEnd(const std::string& main, const std::string& explore) {
    session_->ReleaseDisks();
    const bool ended = scanInExploreWindow(main, explore);
    session_->HoldDisks();
    return ended;
  }

  enum class From { Progress, Explore, Main };

  // Every file the scan of the card found is being copied out, the copy
  // waiting in its read of the card's last deleted file, when the quit comes
  // from the window `from`. The quit stops the copy at once, before the
  // results' question: the card then answers again while the question is
  // open and nothing more is written. The question begins with what the
  // stopped copy kept: how many files, and in which folder. Don't Save, and
  // the program ends by itself, no ending of the copy asked about.
  void quitDuringACopy(From from, const std::string& folderName) {
    const std::string main = start();
    const std::string explore = openExplore(main);
    ASSERT_TRUE(scanToTheEnd(main, explore));
    desktop().focus(explore);
    desktop().click(explore, kFirstResultsRow.x, kFirstResultsRow.y);
    desktop().key("ctrl+a");
    const std::string output = session_->outputFolder(folderName);
    desktop().click(explore, kSalvageButton.x, kSalvageButton.y);
    ASSERT_TRUE(nameInFileDialog(kFolderDialog, output, "output-folder"));
    const std::string progress =
        settled(desktop().waitForWindow(kSalvageProgress), "the copying did not start",
                kProgressWindow, "copying");
    ASSERT_FALSE(progress.empty());
    if (from == From::Progress) quitWithKey(progress);
    if (from == From::Explore) quitFromFileMenu(explore);
    if (from == From::Main) quitWithKey(main);
    ASSERT_TRUE(answerNext(main, "Return", "quit-question"));
    EXPECT_TRUE(desktop().waitUntilGone(kSalvageProgress, std::chrono::seconds(10)))
        << "the copy went on after Quit";
    session_->ReleaseDisks();
    std::string said;
    answerDontSave(main, &said);
    EXPECT_TRUE(session_->programEnded(std::chrono::seconds(30)))
        << "the program waits for an answer after Don't Save";
    const std::string stopped = ExploreSalvageTexts::kText_Stopped() + "\r\r";
    // A copy stopped before it kept a file leaves no folder behind, and names none.
    if (fs::is_empty(output)) {
      EXPECT_EQ(said.rfind(stopped + "0 of ", 0), 0u) << said;
      EXPECT_EQ(said.find(output), std::string::npos) << said;
      return;
    }
    // One that kept files has them in its own dated folder, which it names.
    const std::string dated = OnlyFolderIn(output);
    ASSERT_FALSE(dated.empty()) << "more than the copy's own folder in " << output;
    EXPECT_EQ(said.rfind(stopped + std::to_string(wholeFilesBelow(dated)) + " of ", 0), 0u)
        << "not the count of whole files kept in " << dated << ": " << said;
    EXPECT_NE(said.find("\"" + dated + "\""), std::string::npos)
        << "the folder is not named: " << said;
    EXPECT_TRUE(said.ends_with(ExploreTexts::kText_CloseWithUnsavedResults())) << said;
    EXPECT_EQ(modeOf(dated), 0700u) << dated << " is open to other accounts";
    const auto [offset, length] = lastDeletedFile(TheCards());
    const std::string held = ReadWholeFile(TheCards().card).substr(offset, length);
    EXPECT_EQ(MissingFrom(dated, {{"the file the copy waited for", held}}).size(), 1u)
        << "it was copied after the quit";
  }
};

TEST_F(QuitInEveryState, NothingOfTheProgramOutlivesAQuitAndNoStoppedJobIsCalledComplete) {
  begin();
  std::string whyNot;
  const std::string card =
      session_->insertHeldCard(TheCards().card, CardName(), lastDeletedFile(TheCards()), whyNot);
  if (!whyNot.empty()) GTEST_SKIP() << "no slow card: " << whyNot;
  const std::string archives = session_->outputFolder("Archives");

  struct Row {
    const char* window;
    const char* doing;
    std::function<void()> quit;  // reaches the state, quits and answers
  };
  // Each row is one start of the program; a question answered Cancel keeps
  // the program and its work, so a row goes on from there.
  const Row rows[] = {
      {"main window, then the explore window",
       "idle: Ctrl+Q and File > Quit answered Cancel, "
       "then the main window closed",
       [&] {
         const std::string main = start();
         quitWithKey(main);
         ASSERT_TRUE(answerNext(main, "Escape", "quit-cancelled"));
         const std::string explore = openExplore(main);
         ASSERT_FALSE(explore.empty()) << "Cancel did not keep the program";
         quitFromFileMenu(explore);
         ASSERT_TRUE(answerNext(main, "Escape", "quit-cancelled-again"));
         EXPECT_TRUE(desktop().hasWindow("^" + ExploreWindowTitle() + "$"));
         quitWithKey(main, "ctrl+w");
         answerNext(main, "Return", "quit-question");
       }},
      {"progress window", "scanning: Ctrl+Q, Cancel keeps the scan; then SIGTERM asks nothing",
       [&] {
         const std::string main = start();
         const std::string progress = startScan(openExplore(main));
         ASSERT_FALSE(progress.empty());
         quitWithKey(progress);
         ASSERT_TRUE(answerNext(main, "Return", "quit-question"));
         ASSERT_TRUE(answerNext(main, "Escape", "scan-question-cancelled"));
         EXPECT_TRUE(desktop().hasWindow(kScanProgress)) << "Cancel did not keep the scan";
         EXPECT_FALSE(session_->programEnded(std::chrono::milliseconds(500)))
             << "Cancel did not keep the program";
         kill(session_->programPid(), SIGTERM);
       }},
      {"explore window",
       "a scan that ends while the quit question is open: not a word of it, "
       "its results offered for saving, Don't Save",
       [&] {
         const std::string main = start();
         const std::string explore = openExplore(main);
         const auto opened = std::chrono::steady_clock::now();
         ASSERT_FALSE(startScan(explore).empty());
         quitWithKey(explore);
         const std::string question =
             waitForQuestion(main, "no quit question", std::chrono::seconds(15), "quit-question");
         ASSERT_FALSE(question.empty());
         session_->ReleaseDisks();
         EXPECT_TRUE(desktop().waitUntilGone(kScanProgress, std::chrono::seconds(60)))
             << "the scan did not end";
         // Open while the explore window comes to the front by itself: the
         // question stays in front of it, and so does the one that follows.
         std::this_thread::sleep_until(opened + kExploreToTheFront);
         click(question, kFirstAnswer);
         answerDontSave(main);
       }},
      {"explore window",
       "scanning: File > Quit, Save while the stopped scan's read still waits on the card; "
       "the quit goes on once saved",
       [&] {
         const std::string main = start();
         const std::string explore = openExplore(main);
         ASSERT_FALSE(startScan(explore).empty());
         const std::string archive = archives + "/Stopped scan.dat";
         quitSavingAs(main, explore, archive);
         EXPECT_GT(fs::exists(archive) ? fs::file_size(archive) : 0, 0u)
             << "the files found so far were not saved";
       }},
      {"previewer (Lumbrey) over the explore window",
       "previewing, results unsaved: File > Quit, Save; the quit goes on once saved",
       [&] {
         const std::string main = start();
         const std::string explore = openExplore(main);
         ASSERT_TRUE(scanToTheEnd(main, explore));
         session_->ReleaseDisks();
         ASSERT_FALSE(previewFirstFile(explore).empty());
         const std::string archive = archives + "/Card results.dat";
         quitSavingAs(main, explore, archive);
         EXPECT_TRUE(fs::exists(archive)) << "the results were not saved";
       }},
      {"the import's progress window",
       "opening an archive: Ctrl+Q; the stopped import says nothing of files read",
       [&] {
         // In the account's home: larger than the output disk holds.
         const std::string archive = session_->account().home() + "/Long scan.dat";
         ASSERT_NO_FATAL_FAILURE(writeLongArchive(archive, card, 1000000));
         const std::string main = start();
         const std::string explore = openExplore(main);
         ASSERT_FALSE(explore.empty());
         desktop().focus(explore);
         desktop().click(explore, kImportButton.x, kImportButton.y);
         ASSERT_TRUE(nameInFileDialog(kOpenDialog, archive, "open-archive"));
         // Its counts change as it reads: it is not waited for to settle.
         const std::string progress = desktop().waitForWindow(kImportProgress);
         ASSERT_FALSE(progress.empty()) << "the import did not start";
         desktop().screenshot("opening");
         quitWithKey(progress);
         answerNext(main, "Return", "quit-question");
       }},
      {"progress window", "a copy of many files: Ctrl+Q, Don't Save",
       [&] { quitDuringACopy(From::Progress, "Copying"); }},
      {"explore window", "a copy of many files: File > Quit, Don't Save",
       [&] { quitDuringACopy(From::Explore, "CopyingFromExplore"); }},
      {"main window", "a copy of many files: Ctrl+Q, Don't Save",
       [&] { quitDuringACopy(From::Main, "CopyingFromMain"); }},
      {"Recover's progress sheet", "copying: Ctrl+Q",
       [&] {
         const std::string main = start();
         const std::string window =
             openWorkWindow(main, 0, CardName(), "Undelete", kUndeleteWindow);
         ASSERT_FALSE(window.empty());
         const std::string output = session_->outputFolder("Recovering");
         startRunInto(window, output);
         const std::string sheet = settled(desktop().waitForWindow(kRecoverSheet),
                                           "the run did not start", {0, 0, 400, 170}, "copying");
         ASSERT_FALSE(sheet.empty());
         quitWithKey(sheet);
         answerNext(main, "Return", "quit-question");
         const std::string dated = OnlyFolderIn(output);
         EXPECT_EQ(modeOf(dated), 0700u) << dated << " is open to other accounts";
       }},
      {"renamer (Corvatch)", "its window open after a Recover run: Ctrl+Q in the main window",
       [&] {
         session_->ReleaseDisks();
         const std::string main = start();
         const std::string window =
             openWorkWindow(main, 0, CardName(), "Undelete", kUndeleteWindow);
         ASSERT_FALSE(window.empty());
         startRunInto(window, session_->outputFolder("Renaming"));
         ASSERT_TRUE(answerNext(main, "Return", "rename-offer"));
         ASSERT_FALSE(desktop().waitForWindow(kRenamer).empty()) << "the renamer did not open";
         quitWithKey(main);
         answerNext(main, "Return", "quit-question");
       }},
      {"format manager over the explore window",
       "learning, the learner waiting in a read of the slow disk: Ctrl+Q; it ends before the "
       "disk answers, and the stopped run adds no format",
       [&] {
         std::string work = (fs::temp_directory_path() / "tovrin-examples-XXXXXX").string();
         ASSERT_NE(mkdtemp(work.data()), nullptr);
         const ExamplesDisk examples = writeExamplesDisk(work);
         std::string whyNotHeld;
         const std::string folder =
             session_->insertHeldDisk(examples.image, "Examples", examples.firstTail, whyNotHeld);
         fs::remove_all(work);
         ASSERT_FALSE(folder.empty()) << whyNotHeld;
         const std::string main = start();
         const std::string manager = OpenFormatManager(*this, openExplore(main));
         ASSERT_FALSE(manager.empty());
         std::vector<std::string> paths;
         for (const std::string& name : examples.names) paths.push_back(folder + "/" + name);
         ASSERT_TRUE(OfferExamples(*this, manager, paths));
         const std::string account = session_->account().name();
         ASSERT_TRUE(StartLearning(
             *this, manager, [&] { return learnerReadsAt(account, examples.firstTailInTheFile); },
             std::chrono::seconds(60)))
             << "the learner did not come to the held read";
         desktop().screenshot("learning");
         quitWithKey(manager);
         ASSERT_TRUE(answerNext(main, "Return", "quit-question"));
         expectNothingLeft("(while the disk still holds the learner's read)");
         EXPECT_EQ(SavedFormatNames(CustomFormatsFile(session_->account())),
                   std::vector<std::string>{})
             << "the stopped run was taken as learned";
       }},
  };
  for (const Row& row : rows) {
    const std::string name = std::string(row.window) + " / " + row.doing;
    SCOPED_TRACE(name);
    session_->HoldDisks();
    row.quit();
    if (HasFailure()) desktop().screenshot("failed-row");
    nothingLeft(name);
  }
}
