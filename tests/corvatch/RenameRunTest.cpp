// Whole runs of the program on a folder of recovered files: contents kept,
// names from content, nothing outside the folder touched, a second run
// changing nothing, and the reasons when it cannot run.
#include "Samples.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace corvatch_test;

TEST(CorvatchRun, RecoveredFilesAreNamedFromTheirContentAndNoneIsLost) {
  const ScratchFolder scratch;
  const fs::path folder = scratch.path() / "Recovered 2024";
  CopyRecovered(folder);
  // a tagged song outside the folder, reached through links inside it
  const fs::path outside = scratch.path() / "outside";
  fs::create_directories(outside);
  fs::copy_file(TaggedSamples().folder / "File4.mp3", outside / "File4.mp3");
  fs::create_symlink(outside / "File4.mp3", folder / "mp3/File900.mp3");
  fs::create_directory_symlink(outside, folder / "linked");
  // Contents are compared by hash before and after the run, so a lost or changed file shows up.
  const auto before = ContentHashes(folder);
  const size_t files = before.size();

  const RunResult run = RunCorvatch(folder);
  EXPECT_EQ(run.status, 0) << run.output;
  const auto& expected = RecoveredSamples().expected;
  // named counts the expected entries whose name changes; the two extra renamings in the summary
  // are the scanner's own tagged song and page.
  const auto named =
      static_cast<size_t>(std::count_if(expected.begin(), expected.end(), [](const auto& entry) {
        return entry.first != entry.second;
      }));
  EXPECT_NE(run.output.find(std::to_string(named + 2) + " files renamed, "), std::string::npos)
      << "the tagged files and the scanner's own tagged song and page; " << run.output;
  EXPECT_NE(run.output.find(std::to_string(files - named - 2) + " kept their names"),
            std::string::npos)
      << run.output;

  EXPECT_EQ(ContentHashes(folder), before);
  const auto after = PathsBelow(folder);
  for (const auto& [file, name] : RecoveredSamples().expected)
    EXPECT_TRUE(after.contains(name)) << file << " -> " << name;
  for (const std::string& path : after)
    EXPECT_EQ(NameFault(fs::path(path).filename().string()), "") << path;
  EXPECT_TRUE(fs::is_symlink(folder / "mp3/File900.mp3")) << "a link is left alone";
  EXPECT_TRUE(fs::exists(outside / "File4.mp3")) << "nothing outside the folder is renamed";
  EXPECT_TRUE(after.contains("html/lost.html")) << "the scanner's page has the title \"lost\"";

  // Each log line holds the old and new path below the folder, joined by an arrow.
  const std::string log = ReadWholeFile(folder / "Renamed files.txt");
  EXPECT_NE(log.find("jpg/File1.jpg \u2192 jpg/2019-12-24 23.48.46 Canon EOS 80D.jpg\n"),
            std::string::npos)
      << log;
  // The log gets one line per renamed file, so its line count must equal the summary's count.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(named + 2));
}

// After one run every name is already the content's own, so a second run renames nothing, moves
// nothing and adds nothing to the log.
TEST(CorvatchRun, ASecondRunRenamesNothing) {
  const ScratchFolder scratch;
  CopyRecovered(scratch.path());
  ASSERT_EQ(RunCorvatch(scratch.path()).status, 0);
  const auto names = PathsBelow(scratch.path());
  const std::string log = ReadWholeFile(scratch.path() / "Renamed files.txt");

  const RunResult again = RunCorvatch(scratch.path());
  EXPECT_EQ(again.status, 0);
  // rfind from position 0 matches only at the start, so this checks that the output begins with
  // the summary.
  EXPECT_EQ(again.output.rfind("0 files renamed, ", 0), 0u) << again.output;
  EXPECT_EQ(PathsBelow(scratch.path()), names);
  EXPECT_EQ(ReadWholeFile(scratch.path() / "Renamed files.txt"), log) << "nothing added to the log";
}

TEST(CorvatchRun, TaggedFilesGetTheirExpectedNames) {
  const ScratchFolder scratch;
  for (const auto& [file, name] : TaggedSamples().expected)
    fs::copy_file(TaggedSamples().folder / file, scratch.path() / file);
  ASSERT_EQ(RunCorvatch(scratch.path()).status, 0);
  const auto after = PathsBelow(scratch.path());
  for (const auto& [file, name] : TaggedSamples().expected)
    EXPECT_TRUE(after.contains(name)) << file << " -> " << name;
}

// A folder that cannot be used ends the run with status 1 and a reason; a call without a folder
// ends with status 2 and a usage line.
TEST(CorvatchRun, ARunThatCannotStartSaysWhy) {
  const ScratchFolder scratch;
  const RunResult missing = RunCorvatch((scratch.path() / "gone").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("could not be opened: No such file or directory"),
            std::string::npos)
      << missing.output;

  fs::create_directory(scratch.path() / "real");
  fs::create_directory_symlink(scratch.path() / "real", scratch.path() / "link");
  const RunResult link = RunCorvatch((scratch.path() / "link").string());
  EXPECT_EQ(link.status, 1) << "a link is never followed, the folder's own name included";
  EXPECT_NE(link.output.find("could not be opened"), std::string::npos) << link.output;

  std::ofstream(scratch.path() / "file.txt") << "x";
  EXPECT_EQ(RunCorvatch((scratch.path() / "file.txt").string()).status, 1);

  // The path is quoted in single quotes and the error stream is merged in, so the usage line is
  // the first line read.
  FILE* usage = popen(("'" + CorvatchPath() + "' --rename 2>&1").c_str(), "r");
  char line[256] = {};
  EXPECT_NE(fgets(line, sizeof line, usage), nullptr);
  EXPECT_EQ(WEXITSTATUS(pclose(usage)), 2);
  EXPECT_STREQ(line, "Usage: Corvatch --rename FOLDER\n");
}

TEST(CorvatchRun, AFileThatCannotBeRenamedIsNamedInTheSummary) {
  if (geteuid() == 0) GTEST_SKIP() << "root may rename in a read-only folder";
  const ScratchFolder scratch;
  fs::copy_file(TaggedSamples().folder / "File5.mp3", scratch.path() / "File5.mp3");
  // With only read and search rights on the folder, renaming File5.mp3 fails; the rights are
  // restored right after the run, before any check.
  fs::permissions(scratch.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const RunResult run = RunCorvatch(scratch.path());
  fs::permissions(scratch.path(), fs::perms::owner_all);
  EXPECT_EQ(run.status, 1);
  // A failed rename names the file and the system's reason, and the file keeps its old name.
  EXPECT_NE(run.output.find("\"File5.mp3\": Permission denied"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(scratch.path() / "File5.mp3"));
}
