// The window: progress while it runs, the summary at the end, Stop and
// closing that lose nothing, and one instance that takes every hand-over.
#include "HandOver.h"
#include "RenameWindow.h"
#include "Samples.h"
#include "WindowMode.h"
#include "tests/support/EventLoop.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

using namespace corvatch_test;

namespace {

const fs::path kShots = fs::path(TOVRIN_BINARY_DIR) / "tests/corvatch";

QString shownText(const corvatch::RenameWindow& window) {
  QString text;
  for (const QLabel* label : window.findChildren<QLabel*>()) text += label->text() + "\n";
  return text;
}

// What the program prepares before it launches Corvatch: its private
// hand-over folder, and a folder of recovered files.
struct LaunchScene {
  const ScratchFolder scratch;
  const fs::path handoverFolder = scratch.path() / "private";
  const fs::path recovered = scratch.path() / "Recovered";
  LaunchScene() {
    fs::create_directory(handoverFolder);
    fs::permissions(handoverFolder, fs::perms::owner_all);
    CopyRecovered(recovered);
  }
};

}  // namespace

TEST(CorvatchWindow, ShowsProgressWhileItRunsThenTheSummary) {
  const ScratchFolder scratch;
  CopyRecovered(scratch.path());
  const auto before = ContentHashes(scratch.path());
  corvatch::RenameWindow window;
  bool grabbed = false, finished = false;
  QObject::connect(
      &window, &corvatch::RenameWindow::progressShown, [&](qulonglong done, qulonglong total) {
        if (grabbed || done < 20) return;
        grabbed = true;
        EXPECT_TRUE(shownText(window).contains("Now: ")) << shownText(window).toStdString();
        EXPECT_EQ(window.findChild<QPushButton*>()->text(), "Stop");
        EXPECT_LT(done, total);
        window.grab().save(QString::fromStdString((kShots / "corvatch-running.png").string()));
      });
  QObject::connect(&window, &corvatch::RenameWindow::finished, [&] { finished = true; });
  window.Rename(scratch.path());
  ASSERT_TRUE(runEventsUntil([&] { return finished; }));
  EXPECT_TRUE(grabbed);
  const QString text = shownText(window);
  EXPECT_TRUE(text.contains(QRegularExpression("\\d+ files renamed, \\d+ kept their names\\.")))
      << text.toStdString();
  EXPECT_TRUE(text.contains("Renamed files.txt"));
  EXPECT_EQ(window.findChild<QPushButton*>()->text(), "Close");
  window.grab().save(QString::fromStdString((kShots / "corvatch-summary.png").string()));
  EXPECT_EQ(ContentHashes(scratch.path()), before);
  EXPECT_TRUE(fs::exists(scratch.path() / "Renamed files.txt"));
}

TEST(CorvatchWindow, StopAndCloseEndTheRunAndLoseNothing) {
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "close" : "Stop");
    const ScratchFolder scratch;
    CopyRecovered(scratch.path());
    const auto before = ContentHashes(scratch.path());
    // The worker waits at the fourth file until the stop reaches it, so a
    // window slow to show its progress cannot see the run end first.
    corvatch::RenameWindow window([](const std::string& folder, const std::atomic<bool>& stop,
                                     const corvatch::RenameProgress& progress) {
      return corvatch::RenameFolder(
          folder, stop, [&](size_t done, size_t total, const std::string& current) {
            progress(done, total, current);
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (done == 3 && !stop && std::chrono::steady_clock::now() < limit)
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
          });
    });
    bool finished = false;
    QObject::connect(&window, &corvatch::RenameWindow::progressShown,
                     [&](qulonglong done, qulonglong) {
                       if (done != 3) return;
                       if (closing)
                         window.close();
                       else
                         window.findChild<QPushButton*>()->click();
                     });
    QObject::connect(&window, &corvatch::RenameWindow::finished, [&] { finished = true; });
    window.Rename(scratch.path());
    ASSERT_TRUE(runEventsUntil(
        [&] { return finished || (closing && !window.running() && !window.isVisible()); }));
    EXPECT_FALSE(window.running());
    if (!closing) {
      EXPECT_TRUE(shownText(window).contains("Stopped after ")) << shownText(window).toStdString();
    }
    EXPECT_EQ(ContentHashes(scratch.path()), before);
  }
}

TEST(CorvatchWindow, OneInstanceWaitsUnseenThenTakesEachHandOver) {
  const LaunchScene scene;
  const fs::path& handoverFolder = scene.handoverFolder;
  const fs::path& recovered = scene.recovered;
  const QStringList arguments = {"--handover", QString::fromStdString(handoverFolder.string())};

  // prelaunched: no hand-over yet, it waits
  QProcess first;
  first.start(QString::fromStdString(CorvatchPath()), arguments);
  ASSERT_TRUE(first.waitForStarted());
  ASSERT_TRUE(runEventsUntil([&] { return fs::exists(corvatch::InstanceSocket(handoverFolder)); }));
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_FALSE(fs::exists(recovered / "Renamed files.txt"));

  // a hand-over and a second launch: the second ends, the first renames
  ASSERT_FALSE(handover::WritePath(handoverFolder, recovered.string()));
  QProcess second;
  second.start(QString::fromStdString(CorvatchPath()), arguments);
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 0);
  ASSERT_TRUE(runEventsUntil([&] { return fs::exists(recovered / "Renamed files.txt"); }));
  EXPECT_EQ(first.state(), QProcess::Running);

  kill(static_cast<pid_t>(first.processId()), SIGTERM);
  ASSERT_TRUE(first.waitForFinished(30000));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(ContentHashes(recovered), ContentHashes(RecoveredSamples().folder));
}

// When the program quits it removes its hand-over folder: the renamer ends
// then, its window shown or not, and a run in it stops after the file in
// hand: every file is still there, under its old name or its new one.
TEST(CorvatchWindow, EndsWithTheProgramsFolderWindowShownOrNot) {
  for (const bool handedWork : {false, true}) {
    SCOPED_TRACE(handedWork ? "window shown" : "prelaunched");
    const LaunchScene scene;
    const fs::path& handoverFolder = scene.handoverFolder;
    const fs::path& recovered = scene.recovered;
    if (handedWork) {
      ASSERT_FALSE(handover::WritePath(handoverFolder, recovered.string()));
    }
    QProcess companion;
    companion.start(QString::fromStdString(CorvatchPath()),
                    {"--handover", QString::fromStdString(handoverFolder.string())});
    ASSERT_TRUE(companion.waitForStarted());
    ASSERT_TRUE(runEventsUntil([&] {
      return fs::exists(corvatch::InstanceSocket(handoverFolder)) &&
             (!handedWork || fs::exists(recovered / "Renamed files.txt"));
    }));

    // Removed as the program removes it. The renamer may still be tidying up
    // after its socket (Qt binds it in a folder of its own beside it, then
    // removes that folder), so an entry that goes meanwhile is no failure: the
    // removal goes on until the folder is gone.
    ASSERT_TRUE(runEventsUntil([&] {
      std::error_code ignored;
      fs::remove_all(handoverFolder, ignored);
      return !fs::exists(handoverFolder);
    }));
    ASSERT_TRUE(companion.waitForFinished(30000));
    EXPECT_EQ(companion.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(companion.exitCode(), 0);
    EXPECT_EQ(ContentHashes(recovered), ContentHashes(RecoveredSamples().folder));
  }
}

// Ended by a signal or a crash, the program removes nothing: an instance that
// shows no window ends with the program's process all the same.
TEST(CorvatchWindow, EndsWhenTheProgramThatStartedItIsGone) {
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal);
    const LaunchScene scene;
    QProcess program;  // stands in for the program that launches Corvatch
    program.start("sleep", {"600"});
    ASSERT_TRUE(program.waitForStarted());
    QProcess companion;
    companion.start(QString::fromStdString(CorvatchPath()),
                    {"--handover", QString::fromStdString(scene.handoverFolder.string()), "--owner",
                     QString::number(program.processId())});
    ASSERT_TRUE(companion.waitForStarted());
    ASSERT_TRUE(
        runEventsUntil([&] { return fs::exists(corvatch::InstanceSocket(scene.handoverFolder)); }));
    EXPECT_FALSE(companion.waitForFinished(500)) << "it waits while the program runs";

    kill(static_cast<pid_t>(program.processId()), signal);
    ASSERT_TRUE(program.waitForFinished(30000));
    ASSERT_TRUE(companion.waitForFinished(30000));
    EXPECT_EQ(companion.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(companion.exitCode(), 0);
    EXPECT_TRUE(fs::exists(scene.handoverFolder)) << "the program's folder is left as it was";
  }
}

TEST(CorvatchWindow, AHandOverFolderThatIsNotPrivateIsRefused) {
  const ScratchFolder scratch;
  fs::permissions(scratch.path(),
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  QProcess open;
  open.start(QString::fromStdString(CorvatchPath()),
             {"--handover", QString::fromStdString(scratch.path().string())});
  ASSERT_TRUE(open.waitForFinished(30000));
  EXPECT_EQ(open.exitCode(), 1);
  EXPECT_TRUE(open.readAllStandardError().contains("not a private folder"));
}
