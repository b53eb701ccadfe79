// The learner: examples in, the real Halvick run on them, the learned format
// written through the program's writer and used by the real scanner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <fstream>

#include "HalvickSamples.h"
#include "ManagerFixture.h"
#include "ScanRun.h"
#include "formats/CustomTypesFile.h"
#include "formats/HalvickOutput.h"
#include "formats/LearnedFormat.h"
#include "formats/SalvageState.h"
#include "framework/FileType.h"
#include "framework/MenuBar.h"
#include "shared/LanguageStrings.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TypedFileName.h"

#include <QFileDialog>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace format_test {
namespace {

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;
using namespace PellmarFunctions;

// Fixture for the learner window. On top of ManagerTest it gives every example a declared file
// type and a private desktop configuration, and its helpers write example files, hand them to the
// window and wait until the window has finished with them.
class FormatLearner : public ManagerTest {
 protected:
  ScopedEnvironment environment;

  // The XDG variables are set here, before any test opens the window, so the system's own default
  // applications play no part in the learned names; every expected name below starts with "Viewer"
  // because of them.
  void SetUp() override {
    ManagerTest::SetUp();
    fw::DeclareFileType({"any", "", "????", "????"});
    // The desktop's default application for files of no known type is "Viewer.app".
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
      environment.set(name, (folder / "desktop").string());
    // The system's folder stays for its MIME database.
    environment.set("XDG_DATA_DIRS", (folder / "desktop").string() + ":/usr/share");
    fs::create_directories(folder / "desktop" / "applications");
    // mimeapps.list maps application/octet-stream to viewer.desktop, and that entry's Name
    // "Viewer.app" is what LearnedFormatName turns into "Viewer", just as "Viewer.APP" becomes
    // "Viewer jpg" at the end of this file.
    std::ofstream(folder / "desktop" / "mimeapps.list")
        << "[Default Applications]\napplication/octet-stream=viewer.desktop;\n";
    std::ofstream(folder / "desktop" / "applications" / "viewer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Viewer.app\nExec=viewer %f\n";
  }
  // Dropped, and offered once their reads answer.
  void drop(const std::vector<std::string>& paths) {
    // Dropping only starts the reads, and settle() then waits for them, so callers can check rows
    // and messages right away.
    dropOnly(paths);
    settle();
  }
  // Sends a drag-enter and then a drop carrying the paths as local-file URLs, in the order a real
  // drag delivers them. It returns without waiting for the reads, which the held-read test needs
  // in order to watch the window while a read is still pending.
  void dropOnly(const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &dropped);
  }
  void settle() {
    // An ASSERT inside a void helper ends only this helper when it fails; the calling test goes on
    // and reports its own mismatches afterwards.
    ASSERT_TRUE(runEventsUntil([&] { return !window->addingExamples(); })) << "still offering";
  }
  // Written in binary mode so the bytes reach the file unchanged. An existing file of the same
  // name is overwritten, and the parent folder is created on demand.
  std::string file(const std::string& name, const std::string& bytes) {
    const fs::path path = folder / "files" / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // The two arguments change with i, so for i = 3 the call is SampleOfFormat(2111, 103). This
  // keeps the ten files apart, which matters because the window refuses duplicates.
  std::vector<std::string> samples(int count, const std::string& extension = "tvr") {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      const halvick_test::Bytes bytes =
          halvick_test::SampleOfFormat(2000 + 37 * static_cast<size_t>(i), 100 + i);
      paths.push_back(file("sample" + std::to_string(i) + "." + extension,
                           std::string(bytes.begin(), bytes.end())));
    }
    return paths;
  }
  // Process can only be clicked once enough examples are in. The wait ends when learning() turns
  // false, whether the learner found a format or reported a failure.
  void process() {
    ASSERT_TRUE(window->PushButton2->isEnabled());
    window->PushButton2->click();
    ASSERT_TRUE(runEventsUntil([&] { return !window->learning(); })) << "the learner never ended";
  }
};

TEST_F(FormatLearner, ExamplesAreOfferedOneByOneWithOneMessagePerReason) {
  PellmarFormatsWindow& w = open(false);
  EXPECT_EQ(w.StaticText1->Text(), "Preparing to process 0 items.");
  EXPECT_EQ(w.StaticText2->Text(), L::kText_Need10MoreFiles());
  const std::string first = file("a.jpg", std::string(8192, 'a') + "one");
  // Seven files in one drop. tiny.jpg (256 bytes) is too small while least.jpg (257 bytes) is
  // kept. c.png differs in extension while b.JPG is kept, so the comparison ignores case. d.jpg
  // shares its first 8192 bytes with a.jpg and differs only after them, yet it counts as a
  // duplicate.
  drop({file("least.jpg", std::string(257, 'l')), first, file("tiny.jpg", std::string(256, 'b')),
        file("b.JPG", std::string(300, 'b')), file("c.png", std::string(300, 'c')),
        file("d.jpg", std::string(8192, 'a') + "after"), file("e.jpg", std::string(300, 'e'))});
  EXPECT_EQ(Rows(*w.ListBox3), (std::vector<std::string>{"least.jpg", "a.jpg", "b.JPG", "e.jpg"}));
  // There is one message per reason, in this order, which is not the order in which the refused
  // files came (tiny.jpg was dropped before c.png).
  EXPECT_EQ(messages(), (std::vector<std::string>{L::kText_CannotAddExtentionsMismatch(),
                                                  L::kText_CannotAddDuplicates(),
                                                  L::kText_CannotAddSmallFiles()}));

  // Clears the record of messages so the next check sees only what this drop causes.
  seam->asked.clear();
  // A folder with a .jpg name, so that only its being a folder can refuse it.
  fs::create_directories(folder / "files" / "bundle.jpg");
  drop({file("f.jpg", std::string(300, 'f')), (folder / "files" / "bundle.jpg").string(),
        file("g.jpg", std::string(300, 'g'))});
  EXPECT_EQ(Rows(*w.ListBox3).back(), "f.jpg") << "the items after the folder are not offered";
  EXPECT_EQ(messages(), (std::vector<std::string>{L::kText_SalvageFilesNotBundles()}));

  seam->asked.clear();
  // Two queued answers for two File > Open dialogs. h.jpg is new and is added. The second dialog
  // picks a.jpg again, which is refused as a duplicate. That leaves six rows (least, a, b, e, f,
  // h), still short of ten.
  seam->Queue(fw::DialogKind::OpenFile, file("h.jpg", std::string(300, 'h')));
  seam->Queue(fw::DialogKind::OpenFile, first);
  w.HandleMenu("FileOpen");
  settle();
  w.HandleMenu("FileOpen");
  settle();
  EXPECT_EQ(messages(), (std::vector<std::string>{L::kText_CannotAddDuplicates()}));
  EXPECT_EQ(w.ListBox3->ListCount(), 6);
  EXPECT_FALSE(w.PushButton2->isEnabled());

  // The loop counts by FileDropped rather than by drops. Sizes of 300 + i bytes of 'n' keep the
  // new files apart from each other in size and from the earlier examples in content.
  for (int i = 0; w.FileDropped.size() < 12; ++i)
    drop({file("n" + std::to_string(i) + ".jpg", std::string(300 + i, 'n'))});
  EXPECT_EQ(w.StaticText1->Text(), "Preparing to process 12 items.");
  EXPECT_EQ(w.StaticText2->Text(), "No more files needed");
  // There are twelve examples, but the bar stops at 10, and the text says no more are needed.
  EXPECT_EQ(w.ProgressBar1->Value(), 10);
  EXPECT_TRUE(w.PushButton2->isEnabled());
  // Removing examples below ten disables Process again.
  w.ListBox3->setFocus();
  // Row 0 is chosen afresh before each Backspace, so each key press removes whatever is first at
  // that moment; 12 − 3 = 9 is one short of ten.
  for (int i = 0; i < 3; ++i) {
    w.ListBox3->SetListIndex(0);
    QTest::keyClick(w.ListBox3, Qt::Key_Backspace);
  }
  EXPECT_EQ(w.FileDropped.size(), 9u);
  EXPECT_EQ(w.StaticText2->Text(), "1 more file needed");
  EXPECT_FALSE(w.PushButton2->isEnabled());

  // Fills the list to 101 examples. Names from n100 upward avoid the files written above, and
  // sizes from 400 bytes keep them all distinct.
  for (int i = 100; w.FileDropped.size() < 101; ++i)
    drop({file("n" + std::to_string(i) + ".jpg", std::string(300 + i, 'n'))});
  // Cleared so that messages() below covers only the 102nd drop.
  seam->asked.clear();
  drop({file("extra.jpg", std::string(999, 'x'))});
  EXPECT_EQ(w.FileDropped.size(), 101u) << "a 102nd example changes nothing";
  EXPECT_TRUE(messages().empty());
}

TEST_F(FormatLearner, LearnsFromTenSamplesAndTheScannerFindsAnEleventhWholeAndNothingInRandomData) {
  PellmarFormatsWindow& w = open();
  // samples(10) gives exactly ten examples, all with the extension tvr.
  drop(samples(10));
  ASSERT_EQ(w.FileDropped.size(), 10u);
  // The screenshot goes to the build folder; the check covers only that it was saved, not its
  // pixels.
  const fs::path shots = fs::path(TOVRIN_BINARY_DIR) / "screenshots";
  fs::create_directories(shots);
  EXPECT_TRUE(w.grab().save(QString::fromStdString((shots / "format-learner.png").string())));
  process();
  // The streamed text is built only when the check fails, so front() is reached only when the list
  // is not empty.
  EXPECT_TRUE(messages().empty()) << messages().front();
  ASSERT_TRUE(waitForWholeList());

  // Through the program's writer into the file, and read back from it.
  Salvage_GetCustomTypesData();
  // Salvage_GetCustomTypesData has just read the custom-format file, so the name and definition
  // checked here are what the program's writer put there.
  ASSERT_EQ(Salvage_CustomTypesName, (std::vector<std::string>{"Viewer tvr"}));
  const std::string& definition = Salvage_CustomTypesData[0];
  // rfind(prefix, 0) can only match at position 0, so a result of 0 means the definition starts
  // with the prefix: the ext, max and app lines and then the start identifier at offset 0.
  EXPECT_EQ(
      // an end identifier ends the files: no size limit but the old 2 GiB
      definition.rfind("ext:tvr\rmax:2048\rapp:Tovrin\ridtype: idfrom:0 id:5456524E0100\r", 0), 0u)
      << definition;
  // The end identifier's block may sit anywhere after the start. Its idextra of 2 is the end's
  // number, as the LearnedDefinition cases below show with an end numbered 2.
  EXPECT_NE(definition.find("idlast: idextra:2\r\t\tidto:-1\r\t\tid:454E444D41524B21\r"),
            std::string::npos)
      << definition;
  EXPECT_EQ(Rows(*w.ListBox1, 0), (std::vector<std::string>{"Viewer tvr"}));
  EXPECT_EQ(Rows(*w.ListBox1, 1), (std::vector<std::string>{"tvr"}));
  // A successful learn empties the example list and disables Process. A failed one keeps the
  // examples, as the unrelated-examples test shows.
  EXPECT_EQ(w.ListBox3->ListCount(), 0);
  EXPECT_FALSE(w.PushButton2->isEnabled());
  EXPECT_EQ(w.ProgressBar1->Maximum(), 10);

  // An eleventh sample, larger than 2 MiB, in random data: found whole; and
  // random data alone gives no find (1 GiB of it: bench/formats).
  const halvick_test::Bytes eleventh = halvick_test::SampleOfFormat(3 << 20, 999);
  // The sample is placed after 4 << 20 = 4194304 random bytes, which is exactly the start the
  // scanner must report for it.
  const std::string sample(eleventh.begin(), eleventh.end());
  const std::string image = file("image.img", mennick_test::RandomBytes(4 << 20, 7) + sample +
                                                  mennick_test::RandomBytes(4 << 20, 8));
  // The custom-format file goes in through -c with a trailing "//". The same options serve both
  // scans, so only the image differs between them.
  const std::string options = "-v -o 0 -x 11111 -e disk -c " + customFile().string() + "//";
  mennick_test::RunResult run = mennick_test::RunScanner(options, image);
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  // There must be exactly one find, starting at the sample's offset and as long as the sample
  // itself. So the end identifier cut it off neither early nor late.
  ASSERT_EQ(run.found.size(), 1u);
  EXPECT_EQ(run.found[0].format, "Viewer tvr");
  EXPECT_EQ(run.found[0].start, 4u << 20);
  EXPECT_EQ(run.found[0].length, sample.size());
  EXPECT_EQ(run.found[0].extension, "tvr");
  // Any find in 64 MiB of random bytes is a false one, and the count is printed when there are
  // any.
  run =
      mennick_test::RunScanner(options, file("random.img", mennick_test::RandomBytes(64 << 20, 9)));
  EXPECT_TRUE(run.found.empty()) << run.found.size() << " false finds";
}

// An example on a disk that keeps its read waiting, or fails it: the window
// answers meanwhile, and adds the example once the read answers.
class FormatLearnerOnAFailingDisk : public FormatLearner {
 protected:
  // 64 << 10 = 65536 bytes of 'e', which the window reads through the FailingDisk built on this
  // file.
  std::string image() { return file("example.img", std::string(64 << 10, 'e')); }
};

TEST_F(FormatLearnerOnAFailingDisk, AHeldReadKeepsTheEventLoopGoingAndTheExampleComesOnceLetGo) {
  PellmarFormatsWindow& w = open(false);
  // Built with no failing stretches and one held stretch. A disk that cannot be set up gives a
  // non-empty failure(), and the test is then skipped rather than failed.
  FailingDisk disk(image(), {}, folder, FailingDisk::Stretch{0, 4096});
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  // Against a window that waits for the read itself: the read is let go in
  // the end, so that the test fails rather than hangs.
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  // wait_for with a predicate also survives spurious wake-ups. It returns false only when 30
  // seconds pass with done still false, and only that case releases the disk from this thread.
  std::thread bound([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!ended.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) disk.Release();
  });
  // A 10 ms timer counts ticks. Five ticks can only arrive while the event loop runs, so they show
  // the window did not block on the held read.
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10);
  // dropOnly rather than drop, because drop would wait for the read, which is held.
  dropOnly({disk.file().string()});
  EXPECT_TRUE(runEventsUntil([&] { return ticks >= 5; })) << "the event loop stopped";
  EXPECT_TRUE(w.addingExamples()) << "the example came before its read was let go";
  EXPECT_TRUE(w.FileDropped.empty());
  {
    // done is set under the mutex and only then notified, so the watcher either sees it in its
    // predicate or is woken for it. join waits for that thread before the disk is released here.
    const std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  ended.notify_all();
  bound.join();
  disk.Release();
  settle();
  // Once let go, the read answers and the example is added as the row "disk", with the singular
  // "item" in the counter.
  EXPECT_EQ(Rows(*w.ListBox3), (std::vector<std::string>{"disk"}));
  EXPECT_EQ(w.StaticText1->Text(), "Preparing to process 1 item.");
  EXPECT_TRUE(messages().empty()) << messages().front();
}

TEST_F(FormatLearnerOnAFailingDisk, AFailedReadSaysSoAndAddsNothing) {
  PellmarFormatsWindow& w = open(false);
  // Here {0, 4096} is given as a failing stretch and there is no held one, so the read fails and
  // drop() can wait for its answer.
  FailingDisk disk(image(), {{0, 4096}}, folder);
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  drop({disk.file().string()});
  EXPECT_TRUE(w.FileDropped.empty());
  EXPECT_EQ(w.ListBox3->ListCount(), 0);
  // A failed read gives only the unreadable-file message, and nothing reaches FileDropped or the
  // list.
  EXPECT_EQ(messages(), (std::vector<std::string>{L::kText_CannotAddUnreadableFiles()}));
}

// The user's way: File > Open with ten examples chosen at once in the open
// dialog, the learned format named after the desktop's application for them,
// and a rename in the manager's list that the custom-format file keeps.
using LearnerThroughTheWindow = FormatLearner;

TEST_F(LearnerThroughTheWindow, TenExamplesChosenAtOnceAreLearnedNamedAndRenamed) {
  PellmarFormatsWindow& w = open();
  const std::vector<std::string> examples = samples(10);
  // The shared menu bar may not hold File > Open in this run, so the item is added with Ctrl+O
  // when it is missing and is then triggered as a user's choice would be.
  fw::MenuBar& menus = fw::MenuBar::shared();
  QAction* openItem = menus.item("FileOpen");
  if (!openItem)
    openItem = menus.addItem("FileMenu", "File", "FileOpen", "Open", QKeySequence("Ctrl+O"));
  // The wait ends only once Qt reports this window as the active one, before the menu item is
  // triggered.
  w.activateWindow();
  ASSERT_TRUE(runEventsUntil([&] { return QApplication::activeWindow() == &w; }));

  // The dialog takes every name typed into its name field, as a user's
  // selection of many files fills it.
  bool answered = false;
  // mode starts at AnyFile, so the later check shows the dialog itself asked for ExistingFiles.
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  // The timer is parented to the window and is deleted with it. It fires every 10 ms, acts only
  // once a visible QFileDialog is the active modal widget, and then stops itself so the dialog is
  // answered once.
  auto* poll = new QTimer(&w);
  QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll->stop();
    mode = dialog->fileMode();
    // The names are typed the way the name field shows a multiple selection: each in double
    // quotes, separated by spaces, with the last space trimmed.
    dialog->setDirectory(QString::fromStdString(fs::path(examples[0]).parent_path().string()));
    QString names;
    for (const std::string& example : examples)
      names += "\"" + QString::fromStdString(fs::path(example).filename().string()) + "\" ";
    answered = AcceptTypedFileName(*dialog, names.trimmed());
  });
  poll->start(10);
  // Without the seam, the window's open action shows the real dialog. The seam is rebuilt right
  // after trigger() so later dialogs get queued answers again.
  seam.reset();  // the real dialog, not the test's answers
  openItem->trigger();
  seam = std::make_unique<fw::DialogSeam>();
  settle();
  EXPECT_TRUE(answered);
  // ExistingFiles is the QFileDialog mode that lets several existing files be chosen at once.
  EXPECT_EQ(mode, QFileDialog::ExistingFiles);
  EXPECT_TRUE(messages().empty()) << messages().front();
  ASSERT_EQ(w.FileDropped.size(), 10u);
  EXPECT_EQ(w.ListBox3->ListCount(), 10);

  process();
  EXPECT_TRUE(messages().empty()) << messages().front();
  ASSERT_TRUE(waitForWholeList());
  ASSERT_EQ(Rows(*w.ListBox1, 0), (std::vector<std::string>{"Viewer tvr"}));

  // A double-click on the name opens it for editing; Return keeps the new one.
  const QModelIndex name = w.ListBox1->model()->index(0, 0);
  // A single click first selects the row; the double-click at the same centre point then opens the
  // name cell's editor.
  const QPoint where = w.ListBox1->visualRect(name).center();
  QTest::mouseClick(w.ListBox1->viewport(), Qt::LeftButton, {}, where);
  QTest::mouseDClick(w.ListBox1->viewport(), Qt::LeftButton, {}, where);
  auto* editor = w.ListBox1->findChild<QLineEdit*>();
  ASSERT_TRUE(editor && editor->isVisible()) << "the name did not open for editing";
  // selectAll makes the typed name replace "Viewer tvr" rather than be added to it.
  editor->selectAll();
  QTest::keyClicks(editor, "Layered Pictures");
  QTest::keyClick(editor, Qt::Key_Return);
  // The check waits for the row to show the new name rather than reading it once.
  ASSERT_TRUE(runEventsUntil([&] { return Rows(*w.ListBox1, 0).front() == "Layered Pictures"; }));

  // Kept in the file: read back as another run of the program would.
  Salvage_CustomTypesName.clear();
  // With the names cleared just above, what is read now can only come from the file.
  Salvage_GetCustomTypesData();
  EXPECT_EQ(Salvage_CustomTypesName, (std::vector<std::string>{"Layered Pictures"}));
  ASSERT_EQ(Salvage_CustomTypesData.size(), 1u);
  EXPECT_EQ(Salvage_CustomTypesData[0].rfind("ext:tvr\r", 0), 0u) << Salvage_CustomTypesData[0];
}

TEST_F(FormatLearner, ANineCharacterExtensionStaysInTheNameButNotInTheDefinition) {
  PellmarFormatsWindow& w = open();
  // "abcdefghi" has nine characters, one more than the eight that LearnedExtension keeps in its
  // cases at the end of this file.
  drop(samples(10, "abcdefghi"));
  process();
  ASSERT_TRUE(waitForWholeList());
  ASSERT_EQ(Salvage_CustomTypesName, (std::vector<std::string>{"Viewer abcdefghi"}));
  // There is no ext: line at all, not even an empty one.
  EXPECT_EQ(Salvage_CustomTypesData[0].find("ext:"), std::string::npos)
      << Salvage_CustomTypesData[0];
  // Runs the scanner with -z on the custom file and no image. An empty error list means the
  // scanner takes a definition without an extension.
  const mennick_test::RunResult run =
      mennick_test::RunScanner("-z -x 11111 -e disk -c " + customFile().string() + "//", "");
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  // The extension column stays empty, in line with the definition.
  EXPECT_EQ(w.ListBox1->Cell(0, 1), "");
}

TEST_F(FormatLearner, UnrelatedExamplesGiveNoFormatAndSayWhyAndHowManyWereUsed) {
  PellmarFormatsWindow& w = open();
  std::vector<std::string> paths;
  // Random bytes with distinct sizes and arguments, so the ten examples share no start and none is
  // a duplicate of another.
  for (int i = 0; i < 10; ++i)
    paths.push_back(
        file("u" + std::to_string(i) + ".bin", mennick_test::RandomBytes(4000 + i, 50 + i)));
  drop(paths);
  process();
  ASSERT_EQ(messages().size(), 1u);
  // The message begins with the common text, then says why the learn failed and how many examples
  // were used.
  EXPECT_EQ(messages()[0].rfind(L::kText_UnableToDetermineCommonPattern(), 0), 0u);
  EXPECT_NE(messages()[0].find("Why: the examples have no bytes in common at their start."),
            std::string::npos)
      << messages()[0];
  EXPECT_NE(messages()[0].find("Examples used: 10 of 10."), std::string::npos) << messages()[0];
  EXPECT_TRUE(Salvage_CustomTypesName.empty());
  EXPECT_EQ(w.FileDropped.size(), 10u) << "the examples stay for another try";
  EXPECT_TRUE(w.PushButton2->isEnabled());
}

// Examples that share their start and no end: the format's files end at a
// size limit, twice the largest example in whole MiB, and the window says it
// as every size is written (1024-based, "MB").
TEST_F(FormatLearner, AFormatWithoutAnEndSaysItsSizeLimitAsSizesAreWritten) {
  PellmarFormatsWindow& w = open();
  std::vector<std::string> paths;
  // Each example starts with the same eight bytes, "OPNFMT" and two more, followed by random
  // bytes, so a start is found but no end.
  for (int i = 0; i < 10; ++i)
    paths.push_back(file("open" + std::to_string(i) + ".opn",
                         "OPNFMT\x01\x02" + mennick_test::RandomBytes(3000 + 41 * i, 80 + i)));
  drop(paths);
  process();
  EXPECT_TRUE(messages().empty()) << messages().front();
  ASSERT_EQ(Salvage_CustomTypesName.size(), 1u);
  // The largest example is 8 + 3000 + 41 × 9 = 3377 bytes. Twice that is 6754 bytes, which comes
  // to 1 in whole MiB and is written as max:1.
  EXPECT_NE(Salvage_CustomTypesData[0].find("\rmax:1\r"), std::string::npos)
      << Salvage_CustomTypesData[0];
  // The same 1 MiB as the window shows it: 1.0 with the unit "MB".
  EXPECT_EQ(w.StaticText2->Text(), "Its files end at 1.0 MB at most.");
}

TEST(FormatLearnerOutput, LinesAreReadOnceWhateverTheChunks) {
  // Eight lines, ended by "\r\n", "\n" and a bare "\r", with the last one not ended at all. One
  // line has its tag in lower case, and one starts with another tag entirely.
  const std::string output =
      "Halvick,progress,40\r\nHalvick,Error,example left out: /x/y is not a regular file\r\n"
      "Halvick,Examples,9,10\r\nHalvick,SOFIdentifier,1,0,4,5456524E\r\nhalvick,SOFIDENTIFIER,2,8,"
      "4,44415441\n"
      "Halvick,EOFIdentifier,1,2,8,454E444D41524B21\rOther,SOFIdentifier,3,9,2,FFFF\r\nHalvick,"
      "Finished";
  // Chunks of 1, 3 and 7 bytes split lines, and even "\r\n" pairs, across calls; the whole string
  // in one piece is the reference.
  for (size_t chunk : {size_t(1), size_t(3), size_t(7), output.size()}) {
    HalvickOutput reader;
    std::vector<std::string> lines;
    std::vector<int> progress;
    reader.OnLine = [&](const std::string& line) { lines.push_back(line); };
    reader.OnProgress = [&](int percent) { progress.push_back(percent); };
    // Each Append gets a view into output, which lives for the whole loop.
    for (size_t at = 0; at < output.size(); at += chunk)
      reader.Append(std::string_view(output).substr(at, chunk));
    // Finish() delivers the last, unended line, "Halvick,Finished".
    reader.Finish();
    const HalvickReport& report = reader.report();
    // A "\r\n" split between two chunks still ends only one line, so every chunk size gives the
    // same eight lines.
    EXPECT_EQ(lines.size(), 8u) << chunk;
    EXPECT_EQ(progress, (std::vector<int>{40}));
    // Both the "Halvick" line and the lower-case "halvick,SOFIDENTIFIER" line are starts, while
    // the "Other" line is not. In "2,8,4,44415441" the number is the second field, 8, and the
    // bytes are the last field.
    ASSERT_EQ(report.starts.size(), 2u) << chunk;
    EXPECT_EQ(report.starts[1].number, 8);
    EXPECT_EQ(report.starts[1].bytes, "44415441");
    ASSERT_EQ(report.ends.size(), 1u);
    EXPECT_EQ(report.ends[0].number, 2);
    // used is the first figure of "Examples,9,10", and the error is the text after "Error,".
    EXPECT_EQ(report.used, 9);
    EXPECT_EQ(report.errors,
              (std::vector<std::string>{"example left out: /x/y is not a regular file"}));
    EXPECT_TRUE(report.finished);
  }
}

TEST(FormatLearnerOutput, OnlyAReportTheScannerTakesMakesADefinition) {
  // One start at offset 0 and one end numbered 2, combined in different ways by the cases below.
  const HalvickIdentifier start{0, "5456524E"}, end{2, "454E444D41524B21"};
  const struct {
    const char* what;
    std::vector<HalvickIdentifier> starts, ends;
    std::string extension;
    std::optional<std::string> definition;
    std::string why;
  } cases[] = {
      {"both kinds",
       {start},
       {end},
       "tvr",
       "ext:tvr\rmax:2048\rapp:Tovrin\ridtype: idfrom:0 id:5456524E\ridlast: "
       "idextra:2\r\t\tidto:-1\r\t\tid:454E444D41524B21\r",
       ""},
      {"no extension", {start}, {}, "", "max:2048\rapp:Tovrin\ridtype: idfrom:0 id:5456524E\r", ""},
      {"end identifiers only", {}, {end}, "tvr", std::nullopt, "only end identifiers"},
      {"nothing", {}, {}, "tvr", std::nullopt, "no pattern"},
      {"offset too far", {{5000, "5456"}}, {}, "", std::nullopt, "start identifier"},
      {"wildcard at the end", {start}, {{0, "45??"}}, "", std::nullopt, "end identifier"},
      {"a line break in the bytes", {{0, "54\r\n"}}, {}, "", std::nullopt, "start identifier"},
  };
  for (const auto& c : cases) {
    HalvickReport report;
    report.starts = c.starts;
    report.ends = c.ends;
    std::string why;
    EXPECT_EQ(LearnedDefinition(c.extension, report, why), c.definition) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
  }
  // A size limit of 3 replaces max:2048 with max:3.
  HalvickReport limited;  // the learner's size limit goes into the definition
  limited.starts = {start};
  limited.sizeLimitMiB = 3;
  std::string why;
  EXPECT_EQ(LearnedDefinition("", limited, why),
            "max:3\rapp:Tovrin\ridtype: idfrom:0 id:5456524E\r");
  EXPECT_EQ(LearnedSizeLimitMiB(limited), 3);
  // 3 is kept, while 0, -1 and 65537 (one more than 1 << 16) are not. Each of those falls back to
  // max:2048, and LearnedSizeLimitMiB gives nullopt for it.
  for (const int unusable : {0, -1, (1 << 16) + 1}) {  // the old 2 GiB, and the window says none
    limited.sizeLimitMiB = unusable;
    EXPECT_EQ(LearnedSizeLimitMiB(limited), std::nullopt) << unusable;
    EXPECT_NE(LearnedDefinition("", limited, why)->find("max:2048\r"), std::string::npos);
  }
  // Up to eight characters are kept as given. Nine characters, a space or a "\r" give an empty
  // extension.
  const std::pair<std::string, std::string> extensions[] = {
      {"jpg", "jpg"}, {"abcdefgh", "abcdefgh"}, {"abcdefghi", ""}, {"a b", ""}, {"x\r", ""},
      {"", ""}};
  for (const auto& [given, kept] : extensions) EXPECT_EQ(LearnedExtension(given), kept) << given;
  // none reports every name as free. The last call marks "Viewer jpg" as taken, so " 1" is
  // appended.
  auto none = [](std::string_view) { return false; };
  // ".APP" is stripped whatever its case. Tabs and "\r" are removed from the application name, and
  // with an empty extension the joining space stays. No application at all gives "Unknown".
  EXPECT_EQ(LearnedFormatName("Viewer.APP", "jpg", none), "Viewer jpg");
  EXPECT_EQ(LearnedFormatName("View\ter\r.app", "", none), "Viewer ");
  EXPECT_EQ(LearnedFormatName(std::nullopt, "jpg", none), "Unknown");
  EXPECT_EQ(
      LearnedFormatName("Viewer.app", "jpg", [](std::string_view n) { return n == "Viewer jpg"; }),
      "Viewer jpg 1");
}

}  // namespace
}  // namespace format_test
