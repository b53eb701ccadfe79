/*
 * Tests the shared file-system, mount, temporary-folder, launch, thread and command-path helpers
 * against real files made in a temporary folder. Most tests are table-driven: each row pairs a
 * call's result with its expected value, and the row's name goes into the failure message. Tests
 * that change global state (the executable path, the log file, the shell command interceptor) use
 * the FolderTest fixture, whose TearDown resets that state so no later test sees it. The death
 * tests run their bodies in fresh processes, so the run-wide temporary folder starts unmade there.
 */
#include "DialogCatcher.h"
#include "framework/Shell.h"
#include "framework/Thread.h"
#include "shared/FileSystemHelpers.h"
#include "shared/Globals.h"
#include "shared/LogModule.h"
#include "shared/ProgramState.h"
#include "shared/RunFolder.h"
#include "shared/ShellModule.h"
#include "shared/StringHelpers.h"
#include "shared/VolumeHelpers.h"
#include "tests/framework/TempFolder.h"
#include "tests/support/ChildNote.h"
#include "tests/support/UrlCatcher.h"
#include "tests/support/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace g = gVarnholtGlobals1;
namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders before writing, so one call can build a nested layout. An
// existing file is truncated, and the default empty text gives an empty file.
void touch(const fs::path& path, const std::string& text = {}) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class FolderTest : public ::testing::Test {
 protected:
  // Each fixture owns its own temporary folder, which is removed together with the fixture when
  // the test ends.
  fs::path root() const { return folder.path().toStdString(); }
  // Clears the globals that some tests set, so an executable path, log file or command interceptor
  // left by one test never reaches the next.
  void TearDown() override {
    g::SetExecutableFile({});
    g::logfilestream.clear();
    fw::Shell::setCommandInterceptor({});
  }
  QTemporaryDir folder;
};

TEST_F(FolderTest, PlainAndQuotedPathsMarkFoldersWithOneSlash) {
  touch(root() / "a b" / "note.txt");
  fs::create_directories(root() / "Tool.app");
  // Folders, including a ".app" bundle, must end with exactly one "/" and a file with none. The
  // root "/" also gains one slash after its quoted form, and no item (nullopt) gives an empty
  // string in both forms.
  const fw::FolderItem dir(root() / "a b"), file(root() / "a b" / "note.txt"),
      app(root() / "Tool.app");
  // The escaped folder path is built without its slash; the expected quoted folder adds the slash
  // after the escaping.
  const std::string quotedDir = g::Str_EscapeChars((root() / "a b").string());
  const struct {
    const char* what;
    std::string got, expected;
  } rows[] = {
      {"folder", g::FS_FolderItemToUnescapedUnixPath(dir), (root() / "a b").string() + "/"},
      {"file", g::FS_FolderItemToUnescapedUnixPath(file), (root() / "a b" / "note.txt").string()},
      {"bundle", g::FS_FolderItemToUnescapedUnixPath(app), (root() / "Tool.app").string() + "/"},
      {"quoted folder", g::FS_FolderItemToEscapedUnixPath(dir), quotedDir + "/"},
      {"quoted file", g::FS_FolderItemToEscapedUnixPath(file),
       g::Str_EscapeChars(file.POSIXPath())},
      {"boot volume", g::FS_FolderItemToEscapedUnixPath(fw::FolderItem("/")), "$'/'/"},
      {"none", g::FS_FolderItemToUnescapedUnixPath(std::nullopt), ""},
      {"none quoted", g::FS_FolderItemToEscapedUnixPath(std::nullopt), ""},
  };
  // Each row fails on its own and is labelled with its name, so one wrong case does not hide the
  // others.
  for (const auto& row : rows) EXPECT_EQ(row.got, row.expected) << row.what;
}

TEST(MountOutput, TheDeviceFieldMustMatchWholeAndMountPointsKeepTheirBlanks) {
  // Lines are separated by "\r". The device names overlap on purpose: disk1 is a prefix of
  // disk1s1, which is a prefix of disk1s10, so matching on a prefix would pick the wrong line.
  const std::string output =
      "/dev/disk1s10 on /media/Ten (msdos, local)\r"
      "/dev/disk1s1 on /media/My Disk on Tour (2024) (hfs, local, nodev)\r"
      "/dev/disk2s1 on /media/first (msdos, local)\r"
      "/dev/disk2s1 on /media/second (msdos, local)\r"
      "/dev/disk3 on /media/broken\r";
  // "disk1" must match no line even though two lines start with it. Of the two "disk2s1" lines,
  // the first wins. The "disk3" line has no parenthesized type list and gives nothing. The mount
  // point keeps its blanks, the inner word "on" and "(2024)", so only the trailing list is
  // dropped.
  const struct {
    const char* device;
    std::optional<std::string> mountPoint;
  } rows[] = {
      {"disk1s1", "/media/My Disk on Tour (2024)"},
      {"disk1s10", "/media/Ten"},
      {"disk1", std::nullopt},
      {"disk2s1", "/media/first"},
      {"disk3", std::nullopt},
      {"disk9", std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(g::MountPointInMountOutput(output, row.device), row.mountPoint) << row.device;
}

TEST_F(FolderTest, UniqueNamesCountUpFromOneAndLogEachCandidate) {
  // The number goes before the last dot, so "a.b.c" becomes "a.b 1.c". A trailing dot is dropped
  // ("file." becomes "file 1"). ".profile" has an empty stem and becomes " 1.profile".
  const struct {
    std::vector<std::string> taken;
    std::string name, expected;
  } rows[] = {
      {{"photo.jpg", "photo 1.jpg"}, "photo.jpg", "photo 2.jpg"},
      {{"x.txt"}, "x.txt", "x 1.txt"},
      {{"a.b.c"}, "a.b.c", "a.b 1.c"},
      {{"README"}, "README", "README 1"},
      {{"file."}, "file.", "file 1"},
      {{".profile"}, ".profile", " 1.profile"},
      {{}, "free.txt", "free.txt"},
  };
  // Sends log lines to a file in the fixture folder, so the number of lines each call writes can
  // be counted.
  g::logfilestream = root() / "log";
  int caseNumber = 0;
  for (const auto& row : rows) {
    // Each row gets its own numbered subfolder, so the taken names of one row never collide with
    // another row's.
    const fs::path dir = root() / std::to_string(++caseNumber);
    fs::create_directories(dir);
    for (const std::string& name : row.taken) touch(dir / name);
    // Removes the log before the call, so only this call's lines are counted.
    fs::remove(root() / "log");
    EXPECT_EQ(g::FS_GetUniqueFileName(row.name, fw::FolderItem(dir)), row.expected) << row.name;
    std::ifstream log(root() / "log");
    int lines = 0;
    for (std::string line; std::getline(log, line);) ++lines;
    // The expected count is one line more than the number of taken names. For "photo.jpg", with
    // "photo.jpg" and "photo 1.jpg" taken, that is three lines and the answer "photo 2.jpg". A
    // free name gives one line.
    const int tried = row.taken.empty() ? 0 : static_cast<int>(row.taken.size());
    EXPECT_EQ(lines, 1 + tried) << row.name;
  }
  // A folder that does not exist returns the name unchanged.
  EXPECT_EQ(g::FS_GetUniqueFileName("x.txt", fw::FolderItem(root() / "missing")), "x.txt");
}

TEST(FileNames, ExtensionsAndCleanNames) {
  // The extension is whatever follows the last dot. "archive.tar.gz" gives "gz", and a trailing
  // dot or no dot gives "". A leading dot still counts, so ".profile" gives "profile".
  const struct {
    const char* name;
    const char* extension;
  } rows[] = {{"archive.tar.gz", "gz"}, {"file.", ""}, {"README", ""}, {".profile", "profile"}};
  for (const auto& row : rows)
    EXPECT_EQ(g::FS_GetExtension(fw::FolderItem(fs::path("/x") / row.name)), row.extension);
  EXPECT_EQ(g::FS_GetExtension(std::nullopt), "");
  // Both ":" and "/" become "-".
  EXPECT_EQ(g::FS_MakeCleanFileName("a:b/c"), "a-b-c");
}

TEST_F(FolderTest, FlagsOwnerAndGroup) {
  touch(root() / "plain");
  touch(root() / ".hidden");
  // A hidden symlink to a plain file, so the hidden flag and the link flag both apply.
  fs::create_symlink(root() / "plain", root() / ".hiddenlink");
  EXPECT_EQ(g::FS_FinderFlags(fw::FolderItem(root() / "plain")), 0);
  // A leading dot yields 16384 and being a symlink adds 32768. A missing file or no item yields 0.
  EXPECT_EQ(g::FS_FinderFlags(fw::FolderItem(root() / ".hidden")), 16384);
  EXPECT_EQ(g::FS_FinderFlags(fw::FolderItem(root() / ".hiddenlink")), 16384 + 32768);
  EXPECT_EQ(g::FS_FinderFlags(fw::FolderItem(root() / "missing")), 0);
  EXPECT_EQ(g::FS_FinderFlags(std::nullopt), 0);

  const fw::FolderItem plain(root() / "plain");
  // Only root can give the file another owner, so root checks ids that differ from its own. Other
  // users check that their own ids come back.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(plain.Path().c_str(), 501, 20), 0);
    EXPECT_EQ(g::FS_UserID(plain), 501);
    EXPECT_EQ(g::FS_GroupID(plain), 20);
  } else {
    EXPECT_EQ(g::FS_UserID(plain), static_cast<int32_t>(getuid()));
    EXPECT_EQ(g::FS_GroupID(plain), static_cast<int32_t>(getgid()));
  }
  // An item that cannot be read reports 0 for both ids.
  EXPECT_EQ(g::FS_UserID(fw::FolderItem(root() / "missing")), 0);
  EXPECT_EQ(g::FS_GroupID(std::nullopt), 0);
}

TEST_F(FolderTest, AppVersionComesFromTheLastGetInfoString) {
  // There are two CFBundleGetInfoString keys, and the value of the last one must win. The blanks
  // around its string element are not part of the result.
  touch(
      root() / "Tool.app/Contents/Info.plist",
      "<dict>\n<key>CFBundleGetInfoString</key>\n<string>1.0</string>\n"
      "<key>CFBundleGetInfoString</key>\n   <string>Tool 7.0.1, (c) Makers</string>  \n</dict>\n");
  EXPECT_EQ(g::FS_GetAppVersion(fw::FolderItem(root() / "Tool.app")), "Tool 7.0.1, (c) Makers");
  fs::create_directories(root() / "Bare.app");
  // A bundle with no Info.plist gives an empty version.
  EXPECT_EQ(g::FS_GetAppVersion(fw::FolderItem(root() / "Bare.app")), "");
}

TEST_F(FolderTest, TheResourcesFolderIsFoundBesideTheExecutableOrReported) {
  fs::create_directories(root() / "Tovrin.app/Contents/MacOS");
  // The resources folder is located relative to the executable: from Contents/MacOS/Tovrin it is
  // Contents/Resources.
  g::SetExecutableFile(root() / "Tovrin.app/Contents/MacOS/Tovrin");
  {
    // The inner scope ends the first catcher, so the second one starts with no messages.
    DialogCatcher dialogs;
    const fw::FolderItem missing = g::FS_GetResourcesFolder();
    // The expected path is returned even when the folder is missing, alongside the error dialog.
    EXPECT_EQ(missing.Path(), root() / "Tovrin.app/Contents/Resources");
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{"Critical Error: The Resources Folder Was not Found"});
  }
  fs::create_directories(root() / "Tovrin.app/Contents/Resources");
  DialogCatcher dialogs;
  EXPECT_TRUE(g::FS_GetResourcesFolder().Exists());
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FolderTest, LaunchingACompanionReportsWhatHappened) {
  const fs::path resources = root() / "Tovrin.app/Contents/Resources";
  const fs::path marker = root() / "launched";
  // A file of the program's own that was opened without close-on-exec, as
  // the C++ library's streams are: the companion must not hold it.
  const int programsFile = open(marker.parent_path().c_str(), O_RDONLY);
  // Descriptors 0 to 2 are the standard streams, so a fresh descriptor is at least 3.
  ASSERT_GE(programsFile, 3);
  const std::string fd = std::to_string(programsFile);
  // The companion is a shell script. It records whether the descriptor number is open in its own
  // process, and records its working folder. It writes to a ".part" file and then renames it, so
  // the marker never appears half written.
  touch(resources / "Lumbrey.app/Contents/MacOS/Lumbrey",
        "#!/bin/sh\nif [ -e /proc/self/fd/" + fd + " ]; then held=yes; else held=no; fi\n" +
            "echo \"$held $(pwd)\" > '" + marker.string() + ".part'\n" + "mv '" + marker.string() +
            ".part' '" + marker.string() + "'\n");
  // owner_all makes the script executable.
  fs::permissions(resources / "Lumbrey.app/Contents/MacOS/Lumbrey", fs::perms::owner_all);
  g::SetExecutableFile(root() / "Tovrin.app/Contents/MacOS/Tovrin");

  DialogCatcher dialogs;
  EXPECT_TRUE(g::FS_LaunchVarnApp("Lumbrey.app"));
  // Closed only after the launch, so the program still holds the descriptor while the companion
  // starts.
  close(programsFile);
  QElapsedTimer waited;
  waited.start();
  // Polls for up to 20 seconds, handling pending events in 50 ms slices meanwhile.
  while (!fs::exists(marker) && waited.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(ReadWholeFile(marker),
            "no " + (resources / "Lumbrey.app/Contents/MacOS").string() + "\n")
      << "the companion ran in its own folder, without the program's open files";

  // A bundle that is absent from the resources folder is reported and not launched.
  EXPECT_FALSE(g::FS_LaunchVarnApp("Corvatch.app"));
  // A bundle folder with no executable inside.
  fs::create_directories(resources / "Broken.app");
  UrlCatcher desktop("file");  // the desktop shows the bundle's folder
  EXPECT_FALSE(g::FS_LaunchVarnApp("Broken.app")) << "showing the folder starts no program";
  EXPECT_EQ(desktop.opened.size(), 1u);
  // The two failures each add one dialog, in call order.
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{"Critical Error: Corvatch.app could not be located",
                                      "Critical Error: Broken.app could not be launched by MBS"}));
}

TEST(TempFolder, IsAPrivateFolderOfTheUser) {
  const auto folder = g::FS_TempFolder();
  ASSERT_TRUE(folder);
  struct stat status {};
  ASSERT_EQ(lstat(folder->Path().c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  // Only the owner may read, write or enter the folder.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ(status.st_uid, geteuid());
  EXPECT_EQ(g::FS_TempFolder()->Path(), folder->Path()) << "the same folder for the whole run";
  EXPECT_EQ(RunFolder::OwnerOf(folder->Path()), getpid()) << "a folder of this run's own";
}

// No runtime folder and $TMPDIR naming a missing folder: no temporary folder,
// and no exception (it would end the program while it quits).
TEST(TempFolderDeathTest, NothingWhenNoFolderCanHoldIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no folder made yet
  // The body runs in the child. Exit code 0 means FS_TempFolder returned nothing instead of
  // throwing.
  EXPECT_EXIT(
      {
        unsetenv("XDG_RUNTIME_DIR");
        setenv("TMPDIR", "/nonexistent/tovrin-missing", 1);
        std::exit(g::FS_TempFolder() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

// A run's folder goes with everything in it when the run ends.
TEST(TempFolderDeathTest, TheRunsFolderGoesWhenTheRunEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Only the parent makes the note's folder (the child ends in std::exit and
  // would leave its own behind).
  const ChildNote childNote("folder");
  const fs::path& note = childNote.path();
  // The child makes its folder, puts a file in it and writes the folder's path to the note.
  // std::exit, unlike _exit, runs the process's normal exit handling.
  EXPECT_EXIT(
      {
        const auto folder = g::FS_TempFolder();
        touch(folder->Path() / "preview.jpg", "x");
        std::ofstream(note) << folder->Path().string();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  std::string made;
  std::getline(std::ifstream(note), made);
  ASSERT_FALSE(made.empty());
  EXPECT_NE(made, g::FS_TempFolder()->Path().string()) << "each run has its own";
  // The folder is gone even though it held preview.jpg.
  EXPECT_FALSE(fs::exists(made));
}

// A start removes the folders of runs whose process is gone, and only those.
TEST(TempFolder, AStartRemovesTheFoldersOfRunsThatDied) {
  QTemporaryDir parentDir;
  const fs::path parent = parentDir.path().toStdString();
  // A child that exits at once and is reaped by waitpid gives a process id that is known to have
  // ended.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  const fs::path dead = parent / ("Tovrin-" + std::to_string(ended) + "-aBcDeF");
  // The parent of the test process is alive while the test runs, so its id marks a living run.
  const fs::path living = parent / ("Tovrin-" + std::to_string(getppid()) + "-aBcDeF");
  // Same dead id but another suffix. The cleanup must leave this folder alone.
  const fs::path notARun = parent / ("Tovrin-" + std::to_string(ended) + "-notes");
  for (const fs::path& folder : {dead, living, notARun}) {
    touch(folder / "preview.jpg", "x");
    // The folders get the same owner-only permissions a run folder has, so permissions do not set
    // them apart.
    fs::permissions(folder, fs::perms::owner_all);
  }
  const auto made = RunFolder::Make(parent);
  ASSERT_TRUE(made);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(living / "preview.jpg"));
  EXPECT_TRUE(fs::exists(notARun / "preview.jpg"));
  EXPECT_EQ(fs::status(*made).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(RunFolder::OwnerOf(*made), getpid());
}

TEST(MountAbility, TheSystemMountProgramDecides) {
  // Mount ability is exactly whether /bin/mount exists, and a default output folder is offered
  // only when it does not.
  EXPECT_EQ(g::FS_GetMountAbilityStatus(), fs::exists("/bin/mount"));
  EXPECT_EQ(g::FS_GetOutputDefaultFolder().has_value(), !fs::exists("/bin/mount"));
}

TEST(Threads, RunRestartsAtPriorityTen) {
  int starts = 0, passes = 0;
  fw::Thread thread;
  // The body never returns. It counts its starts and its loop passes, yielding on each pass.
  thread.OnRun([&] {
    ++starts;
    for (;;) {
      ++passes;
      fw::Thread::Yield();
    }
  });
  g::Thread_Run(&thread);
  // The priority is already 10 when Thread_Run returns.
  EXPECT_EQ(thread.Priority(), 10);
  while (passes < 3) QCoreApplication::processEvents();
  // Running a thread that is already running kills it and starts the body again.
  g::Thread_Run(&thread);
  while (starts < 2) QCoreApplication::processEvents();
  EXPECT_EQ(starts, 2) << "killed and started again";
  thread.Kill();
  g::Thread_Run(nullptr);
}

TEST_F(FolderTest, ToolPrefixesQuoteTheResourcesPath) {
  // A blank and a non-ASCII letter in the path make the escaping matter.
  const fs::path resources = root() / "My Tovrin é.app/Contents/Resources";
  fs::create_directories(resources);
  g::SetExecutableFile(root() / "My Tovrin é.app/Contents/MacOS/Tovrin");
  const std::string quoted = g::Str_EscapeChars(resources.string()) + "/";
  for (const bool cd : {false, true}) {
    // The sudo strings are cleared before each call, so the checks show that
    // Application_SetCLIPaths sets them itself.
    g::gSudo.clear();
    g::gSudoKill.clear();
    g::gCDBuild = cd;
    Globals::Application_SetCLIPaths();
    // A non-CD build runs tools through "nice -n -10", uses sudo with a password prompt and ends
    // with "sudo -k". A CD build gets the bare quoted path and no sudo. gCLIPath stays unquoted in
    // both.
    EXPECT_EQ(g::gCLIRoot, cd ? quoted : "nice -n -10 " + quoted);
    EXPECT_EQ(g::gSudo, cd ? "" : "sudo -p Password: ");
    EXPECT_EQ(g::gSudoKill, cd ? "" : ";sudo -k");
    EXPECT_EQ(ShellModule::gCLIPath, resources.string() + "/");
  }
  // Restores the non-CD setting, since gCDBuild is global.
  g::gCDBuild = false;
  // Both calls report nothing here: no preference text and a result of 0.
  EXPECT_EQ(Globals::Application_WritePrefs(), "");
  EXPECT_EQ(Globals::Database_AddSalvage("disk2"), 0);
}

TEST(Hooks, ACompletedScanIsAnnounced) {
  DialogCatcher dialogs;
  // Empty arguments still produce the "Completed" dialog.
  Globals::Application_Completed("", "");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Completed"});
}

}  // namespace
