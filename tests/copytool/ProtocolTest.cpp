// The shape of the dialogue: prompts answered one at a time over a pipe,
// ignored commands, path limits, and how output files are opened.

#include "Fixtures.h"
#include "ToolProcess.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

class ProtocolTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { writeFile(source_, patternBytes(0, 5000)); }
  std::string setUp() const { return "1\n" + source_ + "\n512\n"; }

  TempDir folder_;
  const std::string source_ = folder_.file("source.img");
};

TEST_P(ProtocolTest, EndsOnCommandZeroWithNoSourceEverSet) {
  const ToolRun run = ToolProcess::run(GetParam(), "0\n");
  EXPECT_EQ(run.out, lines({"#,0", kExitLine}));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exitStatus, 0);
}

TEST_P(ProtocolTest, IgnoresUnknownCommandsAndCopiesOnlyWithASource) {
  const ToolRun run =
      ToolProcess::run(GetParam(), "3\n-1\n2\n1\n" + folder_.file("missing") + "\n2\n0\n");
  EXPECT_EQ(run.out, lines({"#,0", "#,0", "#,0", "#,0", "#,1", "!,1,-1," + folder_.file("missing"),
                            "#,0", "#,0", kExitLine}));
}

// Each line reaches the driver as soon as it is printed: the driver waits
// for every prompt before it answers.
TEST_P(ProtocolTest, EveryPromptArrivesBeforeItsAnswerIsSent) {
  const std::string output = folder_.file("out");
  ToolProcess tool(GetParam());
  const std::pair<std::string, std::string> dialogue[] = {
      {"#,0", "1\n"},         {"#,1", source_ + "\n"}, {"#,2", "512\n"},      {"#,0", "2\n"},
      {"#,3", output + "\n"}, {"#,4", "4000,2000\n"},  {"#,5,1000,4000", ""}, {"#,6", ""},
      {"#,0", "0\n"},
  };
  for (const auto& [line, answer] : dialogue) {
    ASSERT_EQ(tool.readLine(), line);
    tool.send(answer);
  }
  EXPECT_EQ(tool.readLine(), kExitLine);
  EXPECT_EQ(tool.finish().exitStatus, 0);
  EXPECT_TRUE(ReadWholeFile(output) == patternBytes(4000, 1000));
}

// A path of exactly the given length below folder, made of folders that exist.
std::string pathOfLength(const std::filesystem::path& folder, std::size_t length) {
  std::string path = folder.string();
  while (length - path.size() > 256) path += "/" + std::string(200, 'd');
  std::filesystem::create_directories(path);
  return path + "/" + std::string(length - path.size() - 1, 'f');
}

// Paths up to the limit are opened whole; a longer one is refused and
// neither it nor the path cut to the limit is touched.
TEST_P(ProtocolTest, PathsUpToTheLimitAreOpenedLongerOnesRefused) {
  const std::string longestSource = pathOfLength(folder_.path() / "a", 1022);
  const std::string tooLongSource = pathOfLength(folder_.path() / "b", 1023);
  const std::string longestOutput = pathOfLength(folder_.path() / "a", 4094);
  const std::string tooLongOutput = pathOfLength(folder_.path() / "b", 4095);
  writeFile(longestSource, patternBytes(0, 100));
  writeFile(tooLongSource, patternBytes(0, 100));
  writeFile(tooLongSource.substr(0, 1022), patternBytes(0, 100));
  writeFile(tooLongOutput, "keep me");
  writeFile(tooLongOutput.substr(0, 4094), "keep me too");
  ASSERT_TRUE(std::filesystem::exists(longestSource));

  const ToolRun run = ToolProcess::run(
      GetParam(), "1\n" + tooLongSource + "\n" + "1\n" + longestSource + "\n512\n" + "2\n" +
                      tooLongOutput + "\n" + "2\n" + longestOutput + "\n10,20\n0\n");
  EXPECT_EQ(run.out, lines({"#,0", "#,1", "!,1,-1," + tooLongSource.substr(0, 1022), "#,0", "#,1",
                            "#,2", "#,0", "#,3", "!,2," + tooLongOutput.substr(0, 4094), "#,0",
                            "#,3", "#,4", "#,5,20,10", "#,0", kExitLine}));
  EXPECT_EQ(ReadWholeFile(tooLongOutput), "keep me");
  EXPECT_EQ(ReadWholeFile(tooLongOutput.substr(0, 4094)), "keep me too");
  EXPECT_TRUE(ReadWholeFile(longestOutput) == patternBytes(10, 20));
}

TEST_P(ProtocolTest, OutputThroughASymbolicLinkIsRefused) {
  const std::string victim = folder_.file("victim");
  const std::string link = folder_.file("link");
  writeFile(victim, "precious");
  std::filesystem::create_symlink(victim, link);
  const ToolRun run = ToolProcess::run(GetParam(), setUp() + "2\n" + link + "\n0\n");
  EXPECT_EQ(run.out, lines({"#,0", "#,1", "#,2", "#,0", "#,3", "!,2," + link, "#,0", kExitLine}));
  EXPECT_EQ(ReadWholeFile(victim), "precious");
}

// A file the tool has to create goes to the user who ran it through sudo; a
// file that the application created keeps its owner.
TEST_P(ProtocolTest, CreatedOutputBelongsToTheSudoUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to another user";
  const std::string created = folder_.file("created");
  const std::string existing = folder_.file("existing");
  writeFile(existing, "old");
  ASSERT_EQ(::chown(existing.c_str(), 4321, 8765), 0);  // the user's own file
  ToolOptions sudo;
  sudo.extraEnvironment = {"SUDO_UID=4321", "SUDO_GID=8765"};
  const ToolRun run = ToolProcess::run(
      GetParam(), setUp() + "2\n" + created + "\n0,10\n2\n" + existing + "\n0,10\n0\n", sudo);
  EXPECT_EQ(run.out, lines({"#,0", "#,1", "#,2", "#,0", "#,3", "#,4", "#,5,10,0", "#,0", "#,3",
                            "#,4", "#,5,10,0", "#,0", kExitLine}));
  struct stat info {};
  ASSERT_EQ(::stat(created.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 8765u);
  ASSERT_EQ(::stat(existing.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_TRUE(ReadWholeFile(existing) == patternBytes(0, 10));
}

INSTANTIATE_TEST_SUITE_P(Builds, ProtocolTest, testing::ValuesIn(kBuilds), buildName);

}  // namespace
