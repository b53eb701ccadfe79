// Starting a salvage: what refuses a start (and leaves the chosen folder as
// it was), the snapshot, one salvage at a time, the output names, and the
// hand-over to the renamer at the end.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

#include "explore/SalvageTexts.h"
#include "toolruns/OutputFolderShown.h"
#include "shared/LanguageStrings.h"
#include "tests/exploresalvage/SalvageFixture.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;
namespace T = ExploreSalvageTexts;
using explore::FoundFile;

namespace {

// Adds copyOneFile, which feeds the prompts the copy tool would send so the job answers them
// through Shell_WriteLine.
class ExploreSalvageStart : public SalvageFixture {
 protected:
  // Plays one file through the tool's prompts; the path answered.
  static std::string copyOneFile(ScriptedSalvage& job, bool newSource) {
    // A new source first takes "#,0" (answered by opening a source), "#,1" and "#,2"; then "#,0"
    // again begins a file and "#,3" asks its output path. Without a new source only the last two
    // are sent.
    for (const char* line : newSource ? std::vector<const char*>{"#,0", "#,1", "#,2", "#,0", "#,3"}
                                      : std::vector<const char*>{"#,0", "#,3"})
      job.GotLine(line);
    // The answer to "#,3" is the output path; it is taken before "#,4" makes the range the last
    // write.
    const std::string path = job.written.back();
    // No "#,5" chunk follows, so the file is begun but unfinished, which is why the tests expect
    // its cut name.
    job.GotLine("#,4");
    return path;
  }
};

// A ten-byte file at offset 0: two of them need 20 bytes, set against 19 free bytes below.
const FoundFile kFile{"jpg", "JPEG", 0, 10, "/dev/fake-a"};

}  // namespace

TEST_F(ExploreSalvageStart, RefusedStartsLeaveTheFolderAsItWas) {
  struct Case {
    const char* name;
    std::string folderName;  // a sub-folder of the output folder to choose
    std::vector<FoundFile> chosen;
    std::optional<uint64_t> freeBytes;
    std::string message;  // the start of the message
  };
  // Messages are matched on their first ten characters only, so the path or source a text embeds
  // cannot change the match. In the wrap case 2 × (2^63 − 1024) + 4096 is 2^64 + 2048, which a
  // 64-bit sum turns into 2048, far under the 2^40 free; the start must still be refused.
  const Case cases[] = {
      {"a line feed in the folder's path",
       "out\nrm",
       {kFile},
       uint64_t{1} << 30,
       T::kText_OutputPathRefused("").substr(0, 10)},
      {"a carriage return in the folder's path",
       "out\rx",
       {kFile},
       uint64_t{1} << 30,
       T::kText_OutputPathRefused("").substr(0, 10)},
      {"a folder path too long for the tool",
       std::string(200, 'd') + "/" + std::string(200, 'e'),
       {kFile},
       uint64_t{1} << 30,
       T::kText_OutputPathRefused("").substr(0, 10)},
      {"a line feed in a source",
       "plain",
       {kFile, {"jpg", "JPEG", 0, 10, "/tmp/x\n/etc/passwd"}},
       uint64_t{1} << 30,
       T::kText_SourceRefused("").substr(0, 10)},
      {"a NUL byte in a source",
       "plain",
       {{"jpg", "JPEG", 0, 10, std::string("/dev/a\0b", 8)}},
       uint64_t{1} << 30,
       T::kText_SourceRefused("").substr(0, 10)},
      {"a source longer than the tool reads",
       "plain",
       {{"jpg", "JPEG", 0, 10, "/" + std::string(1022, 's')}},
       uint64_t{1} << 30,
       T::kText_SourceRefused("").substr(0, 10)},
      {"more chosen than the volume has free",
       "plain",
       {kFile, kFile},
       uint64_t{19},
       L::kText_InsufficientSpaceOnThisDisk()},
      {"lengths whose sum wraps past 64 bits",
       "plain",
       {{"jpg", "JPEG", 0, (uint64_t{1} << 63) - 1024, "/dev/fake-a"},
        {"jpg", "JPEG", 0, (uint64_t{1} << 63) - 1024, "/dev/fake-a"},
        {"jpg", "JPEG", 0, 4096, "/dev/fake-a"}},
       uint64_t{1} << 40,
       L::kText_InsufficientSpaceOnThisDisk()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seam_->asked.clear();
    // The case's index (&c − cases) prefixes each folder so no case sees another's leftovers.
    fs::path folder = output_ / (std::to_string(&c - cases) + "-" + c.folderName);
    // Only the long-path case has a name over 300 characters; components of at most 200 'n's are
    // appended until the path reaches 3950, and the min keeps it from passing 3960.
    if (c.folderName.size() > 300) {
      // Nested until the path is just too long for the longest output path.
      while (folder.string().size() < 3950)
        folder /= std::string(std::min<size_t>(200, 3960 - folder.string().size()), 'n');
    }
    fs::create_directories(folder);
    ScriptedSalvage job(shell_);
    job.freeBytes = c.freeBytes;
    EXPECT_FALSE(start(job, folder, c.chosen));
    EXPECT_FALSE(job.Running());
    EXPECT_TRUE(job.started.empty());
    // A refused start must not create the dated folder, so the chosen folder stays empty.
    EXPECT_TRUE(fs::is_empty(folder)) << "no dated folder";
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind(c.message, 0), 0u) << messages()[0];
  }
}

TEST_F(ExploreSalvageStart, AnOutputFolderJustWithinTheToolsLimitIsTaken) {
  ScriptedSalvage probe(shell_);
  // This start only learns the dated folder's name length; the probe is abandoned and its folder
  // removed so output_ is empty again.
  ASSERT_TRUE(start(probe, output_, {kFile}));
  const std::string datedName = datedFolder(output_).filename().string();
  probe.Abandon();
  fs::remove_all(datedFolder(output_));
  // The longest output path: folder, dated name, a 64-byte format, "File",
  // ten digits, " (cut)", "." and a 64-byte extension.
  const size_t room = 4094 - (1 + datedName.size() + 1 + 64 + 1 + 4 + 10 + 6 + 1 + 64);
  fs::path folder = output_;
  while (room - folder.string().size() > 250) folder /= std::string(200, 'f');
  folder /= std::string(room - folder.string().size() - 1, 'g');
  ASSERT_EQ(folder.string().size(), room);
  fs::create_directories(folder);
  const std::string longType(64, 't'), longExtension(64, 'x');
  ScriptedSalvage job(shell_);
  ASSERT_TRUE(start(job, folder, {{longExtension, longType, 0, 10, "/dev/fake-a"}}));
  // Counter 999999999 makes the next file's number ten digits long, the width the room calculation
  // reserves.
  job.filecounter = 999999999;
  const std::string path = copyOneFile(job, true);
  // The output path reaches exactly 4094 bytes and is still created.
  EXPECT_EQ(path.size(), 4094u);
  EXPECT_TRUE(fs::exists(path));
  job.Abandon();

  // One byte more than room must refuse the start.
  fs::path over = folder.parent_path() / (folder.filename().string() + "h");
  fs::create_directories(over);
  ScriptedSalvage refused(shell_);
  EXPECT_FALSE(start(refused, over, {kFile}));
}

TEST_F(ExploreSalvageStart, ADatedFolderThatCannotBeCreatedSaysSo) {
  const fs::path folder = output_ / "locked";
  fs::create_directory(folder);
  bool mounted = false;
  // Root creates folders regardless of permission bits, so a read-only tmpfs is mounted over the
  // folder instead; if that mount fails the test is skipped.
  if (geteuid() == 0) {
    // Root writes through any permission: a read-only file system instead.
    mounted = mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (!mounted) GTEST_SKIP() << "no read-only tmpfs here";
  } else {
    // Otherwise the owner keeps only read and search permission, so nothing can be created inside.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  ScriptedSalvage job(shell_);
  EXPECT_FALSE(start(job, folder, {kFile}));
  // The mount is detached and write permission restored before the asserts, so a failing assert
  // cannot leave the folder unremovable for TearDown.
  if (mounted) umount2(folder.c_str(), MNT_DETACH);
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_EQ(messages().size(), 1u);
  // The message starts with the quoted path of the dated folder it tried, whose name begins with
  // "Salvage ".
  EXPECT_EQ(messages()[0].rfind("The folder \"" + (folder / "Salvage ").string(), 0), 0u)
      << messages()[0];
  EXPECT_TRUE(job.started.empty());
}

TEST_F(ExploreSalvageStart, AFolderOnTheWindowsDiskIsRefused) {
  // The window's disk is the one that holds the test's temporary folder.
  struct stat info {};
  ASSERT_EQ(stat(output_.c_str(), &info), 0);
  // Major 0 means the temporary folder's file system has no backing block device, so no fake disk
  // can be made to match it.
  if (major(info.st_dev) == 0)
    GTEST_SKIP() << "the temporary folder has an anonymous device number";
  // The fake disk gets the same major:minor as the temporary folder's device, so the output folder
  // counts as lying on the salvaged disk.
  system_.addDisk("vdz", 40,
                  std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev)),
                  2097152, false, false);
  ScriptedSalvage job(shell_);
  seam_->Queue(fw::DialogKind::SelectFolder, output_.string());
  // Start is called directly, with the folder dialog answered by the queued output_ path instead
  // of through start().
  EXPECT_FALSE(job.Start({{kFile}, 1, "disk40", "512", 0}));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], L::kText_CannotSaveToSalvagedDisk());
  EXPECT_TRUE(fs::is_empty(output_));
}

TEST_F(ExploreSalvageStart, OneSalvageAtATime) {
  ScriptedSalvage job(shell_);
  bool scanning = true;
  // windowBusy stands for the window's own scan; while it returns true the start is refused with
  // the busy text.
  job.windowBusy = [&] { return scanning; };
  std::vector<bool> changes;
  job.onRunningChanged = [&](bool running) { changes.push_back(running); };
  EXPECT_FALSE(start(job, output_, {kFile}));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], T::kText_WindowBusy());
  scanning = false;
  ASSERT_TRUE(start(job, output_, {kFile}));
  seam_->asked.clear();
  // A running salvage refuses a second start with the same busy text and starts no second shell.
  EXPECT_FALSE(start(job, output_, {kFile})) << "a second salvage while the first runs";
  EXPECT_EQ(messages(), std::vector<std::string>{T::kText_WindowBusy()});
  EXPECT_EQ(job.started.size(), 1u);
  job.ShellDone();
  // Only the successful start and ShellDone change the running state; the refused starts report
  // nothing.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(ExploreSalvageStart, TheStoreMayChangeUnderARunningSalvage) {
  // The window's store: the snapshot is taken when the button is pressed.
  std::vector<FoundFile> store = {{"jpg", "JPEG", 100, 10, "/dev/fake-a"},
                                      {"pdf", "PDF", 200, 20, "/dev/fake-a"}};
  ScriptedSalvage job(shell_);
  ASSERT_TRUE(start(job, output_, store));
  // Inserting at the front shifts every index and clearing empties the store, yet the answers that
  // follow still give the original source and ranges, so the job holds its own copy of the chosen
  // files.
  store.insert(store.begin(),
               {"gif", "GIF", 5, 1, "/dev/fake-b"});  // a scan's add shifts every index
  job.GotLine("#,0");
  job.GotLine("#,1");
  EXPECT_EQ(job.written.back(), "/dev/fake-a");
  store.clear();  // a reset empties the store
  job.GotLine("#,2");
  const std::string first = copyOneFile(job, false);
  // After copyOneFile the last write is the answer to "#,4", the file's start and length.
  EXPECT_EQ(job.written.back(), "100,10");
  EXPECT_EQ(fs::path(first).filename(), "File1 (cut).jpg");
  const std::string second = copyOneFile(job, false);
  EXPECT_EQ(job.written.back(), "200,20");
  // The second file lands in the folder of its own type, PDF.
  EXPECT_EQ(fs::path(second).parent_path().filename(), "PDF");
}

TEST_F(ExploreSalvageStart, ImportedNamesBecomeOneSafePathComponent) {
  struct Case {
    FoundFile record;
    std::string relative;  // the output path below the dated folder
  };
  // Each '/' in a type or extension becomes '-', a bare ".." becomes "--", a control character
  // becomes '.', an empty type takes the Unknown caption, and an extension of "none" or "" adds
  // none. Files number from 1 in chosen order.
  const Case cases[] = {
      {{"jpg", "../../etc", 0, 1, "/dev/a"}, "..-..-etc/File1 (cut).jpg"},
      {{"sh/../../x", "Script", 0, 1, "/dev/a"}, "Script/File2 (cut).sh-..-..-x"},
      {{"none", "Raw", 0, 1, "/dev/a"}, "Raw/File3 (cut)"},
      {{"", "", 0, 1, "/dev/a"}, L::kCaption_Unknown() + "/File4 (cut)"},
      {{"..", "..", 0, 1, "/dev/a"}, "--/File5 (cut).--"},
      {{"txt",
        "a\x01"
        "b",
        0, 1, "/dev/a"},
       "a.b/File6 (cut).txt"},
  };
  std::vector<FoundFile> chosen;
  for (const Case& c : cases) chosen.push_back(c.record);
  ScriptedSalvage job(shell_);
  ASSERT_TRUE(start(job, output_, chosen));
  const fs::path dated = datedFolder(output_);
  // All records share one source, so only the first copy opens it.
  bool first = true;
  for (const Case& c : cases) {
    EXPECT_EQ(copyOneFile(job, first), (dated / c.relative).string());
    EXPECT_TRUE(fs::is_regular_file(dated / c.relative)) << c.relative;
    first = false;
  }
}

TEST_F(ExploreSalvageStart, ASecondSalvageNumbersOnInANewDatedFolder) {
  ScriptedSalvage job(shell_);
  ASSERT_TRUE(start(job, output_, {kFile, kFile}));
  const fs::path firstFolder = datedFolder(output_);
  // both copied whole: the first dated folder stays
  copyOneFile(job, true);
  // A chunk of 10 bytes at 0 completes the ten-byte file.
  job.GotLine("#,5,10,0");
  copyOneFile(job, false);
  job.GotLine("#,5,10,0");
  // The "#,0" after the last file ends the dialogue and the completion timer finishes the run,
  // leaving the first dated folder with its files.
  job.GotLine("#,0");
  job.Timer_CompletedSalvage_Action();
  // Restarting on the same folder must not reuse the existing dated folder: the new one takes its
  // name with " 1" appended, and numbering goes on at File3.
  ASSERT_TRUE(start(job, output_, {kFile}));
  const std::string path = copyOneFile(job, true);
  EXPECT_EQ(fs::path(path).filename(), "File3 (cut).jpg");
  // Two parent_path steps skip the type folder to reach the dated folder.
  EXPECT_EQ(fs::path(path).parent_path().parent_path().filename().string(),
            firstFolder.filename().string() + " 1");
}

TEST_F(ExploreSalvageStart, TheRenamerOrTheFolderAtTheEnd) {
  struct Case {
    const char* name;
    std::optional<std::string> answer;  // the button, or Cancel
    bool renamerStarts;
    int renames;
    size_t launched;
    size_t messages;
    bool noFileManager = false;  // nothing on the desktop opens a folder
  };
  const Case cases[] = {
      {"OK, and the renamer has the folder", L::kCaption_OK(), true, 1, 0, 1},
      {"OK, but the renamer cannot start: said, and the folder opens", L::kCaption_OK(), false, 1,
       1, 2},
      {"Cancel opens the folder", std::nullopt, true, 0, 1, 1},
      {"Cancel where no file manager answers: where the folder is is said", std::nullopt, true, 0,
       1, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh seam per case keeps launched and asked to that case alone; launchesFail makes
    // opening the folder fail.
    seam_.reset();
    seam_ = std::make_unique<fw::DialogSeam>();
    seam_->launchesFail = c.noFileManager;
    const fs::path folder = output_ / std::to_string(&c - cases);
    fs::create_directory(folder);
    ScriptedSalvage job(shell_);
    job.renameSucceeds = c.renamerStarts;
    ASSERT_TRUE(start(job, folder, {kFile}));
    copyOneFile(job, true);
    job.GotLine("#,5,10,0");
    job.GotLine("#,0");
    // The answer to the completion message: the OK caption chooses the renamer, nullopt stands for
    // Cancel.
    seam_->Queue(fw::DialogKind::Message, c.answer);
    job.Timer_CompletedSalvage_Action();
    EXPECT_EQ(job.renames, c.renames);
    EXPECT_EQ(seam_->launched.size(), c.launched);
    if (c.launched) {
      EXPECT_EQ(seam_->launched[0], datedFolder(folder).string());
    }
    ASSERT_EQ(messages().size(), c.messages);
    // The first message is the rename offer in each case; a second reports the renamer not
    // starting or, without a file manager, where the folder is.
    EXPECT_NE(messages()[0].find(L::kText_SalvageWantToRename()), std::string::npos);
    if (c.messages == 2) {
      EXPECT_EQ(messages()[1], c.noFileManager
                                   ? toolruns::kText_FolderNotShown(datedFolder(folder).string())
                                   : T::kText_RenamerNotStarted());
    }
  }
}
