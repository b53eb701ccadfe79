// The learner tool: common runs, its input, and whole runs of the binary on
// example files.
#include "CommonRuns.h"
#include "ExampleList.h"
#include "HalvickSamples.h"
#include "../framework/TempFolder.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

using halvick_test::Bytes;

namespace {

// Splits on LF only. getline drops the LF but keeps any CR, and a last line without an LF is still
// returned.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The kind must fill the whole second field: a line either starts with "Halvick,kind," or is
// exactly "Halvick,kind". A kind that is a prefix of another kind does not match it.
std::vector<std::string> LinesOfKind(const std::vector<std::string>& lines,
                                     const std::string& kind) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind("Halvick," + kind + ",", 0) == 0 || line == "Halvick," + kind)
      found.push_back(line);
  return found;
}

// Runs the built tool as a separate process through the shell. Its standard input and output pass
// through files in the test's temporary folder.
class HalvickRun : public TempFolder {
 protected:
  // Runs the tool with `input` on its standard input; returns its lines.
  std::vector<std::string> run(const std::string& input, int* status = nullptr) {
    halvick_test::WriteFile(folder / "input.txt", Bytes(input.begin(), input.end()));
    // Each path is wrapped in single quotes so spaces in the folder do not split the command.
    const std::string command = "'" + std::string(TOVRIN_BUNDLE_DIR) + "/Resources/Halvick' < '" +
                                (folder / "input.txt").string() + "' > '" +
                                (folder / "output.txt").string() + "'";
    const int result = std::system(command.c_str());
    // WEXITSTATUS extracts the tool's exit code from the wait status that system returns.
    if (status) *status = WEXITSTATUS(result);
    return Lines(ReadWholeFile(folder / "output.txt"));
  }
  static std::string inputFor(const std::vector<std::string>& paths) {
    std::string input;
    // Each example is one "-f" line ended by CR, and "//" ends the list; this is the form
    // ReadExampleList reads.
    for (const std::string& p : paths) input += "-f " + p + "\r";
    return input + "//\r";
  }
};

TEST(HalvickCommonRuns, RunsArePositionsEveryWindowShares) {
  const Bytes a = {1, 2, 3, 9, 5, 6, 7, 8, 0};
  const Bytes b = {1, 2, 3, 4, 5, 6, 0, 8, 0};
  const Bytes c = {1, 2, 3, 4, 5, 6, 1, 8};
  const auto runs = halvick::CommonRuns({a, b, c});
  // {1,2,3}, then 5 6 (the 4th byte differs), the lone 8 is too short,
  // and the last byte lies past the shortest window.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].offset, 0u);
  EXPECT_EQ(runs[0].bytes, (Bytes{1, 2, 3}));
  EXPECT_EQ(runs[1].offset, 4u);
  EXPECT_EQ(runs[1].bytes, (Bytes{5, 6}));
}

TEST(HalvickCommonRuns, LongRunsAreCutIntoIdentifiersOfAtMost64Bytes) {
  struct Case {
    size_t length;
    std::vector<size_t> pieces;
  };
  for (const Case& c :
       std::vector<Case>{{64, {64}}, {65, {64}}, {66, {64, 2}}, {130, {64, 64, 2}}}) {
    const Bytes same(c.length, 0x41);
    const auto runs = halvick::CommonRuns({same, same});
    std::vector<size_t> pieces;
    for (const auto& r : runs) pieces.push_back(r.bytes.size());
    EXPECT_EQ(pieces, c.pieces) << "run of " << c.length;
  }
}

TEST(HalvickInput, ReadsExampleLinesUpToTheEndMarker) {
  // The input mixes CR, LF and CRLF endings with blank lines. Its two problems are the "-x" line
  // and the "-f" with no path, and the "-f" after "//" is never read.
  std::istringstream in(
      "-f /a b/one.jpg\r-f /two.jpg\n\n-f /three.jpg\r\n-x nonsense\r-f \r//\r-f /after.jpg\r");
  const auto list = halvick::ReadExampleList(in);
  EXPECT_EQ(list.paths, (std::vector<std::string>{"/a b/one.jpg", "/two.jpg", "/three.jpg"}));
  ASSERT_EQ(list.problems.size(), 2u);
  EXPECT_NE(list.problems[0].find("-x nonsense"), std::string::npos);
}

TEST_F(HalvickRun, LearnsTheHeaderAndTrailerOfTenExamples) {
  int status = -1;
  const auto lines = run(inputFor(halvick_test::WriteSamples(folder, 10)), &status);
  EXPECT_EQ(status, 0);
  // Each line gives an index, an offset, a length and the bytes in hex. The 6-byte header sits at
  // offset 0, and DATA sits at 8, after the two random bytes. The 8-byte trailer is counted from
  // the end: it lies 2 bytes before it, ahead of the check bytes.
  EXPECT_EQ(LinesOfKind(lines, "SOFIdentifier"),
            (std::vector<std::string>{"Halvick,SOFIdentifier,0,0,6,5456524E0100",
                                      "Halvick,SOFIdentifier,1,8,4,44415441"}));
  EXPECT_EQ(LinesOfKind(lines, "EOFIdentifier"),
            (std::vector<std::string>{"Halvick,EOFIdentifier,0,2,8,454E444D41524B21"}));
  // The two numbers are the examples used and the examples given, matching the "11,12" and "10,13"
  // cases below.
  EXPECT_EQ(LinesOfKind(lines, "Examples"), (std::vector<std::string>{"Halvick,Examples,10,10"}));
  EXPECT_EQ(LinesOfKind(lines, "progress").back(), "Halvick,progress,100");
  EXPECT_EQ(lines.back(), "Halvick,Finished");
}

// Where no end identifier ends the files, the learner gives a size limit:
// twice the largest example, in whole MiB. An example over 256 MiB (a sparse
// file here) is named and left out, unread.
TEST_F(HalvickRun, SaysTheSizeLimitAndLeavesOutExamplesOver256MiB) {
  auto paths = halvick_test::WriteSamples(folder, 10);
  auto lines = run(inputFor(paths));
  EXPECT_TRUE(LinesOfKind(lines, "SizeLimit").empty()) << "an end identifier ends the files";
  // a copy of the first example grown to 3 MiB (its end is zeros now, so no
  // end identifier holds for all): the limit becomes 6 MiB
  const std::string grown = (folder / "grown.tvr").string(), huge = (folder / "huge.tvr").string();
  std::filesystem::copy_file(paths[0], grown);
  // 3 << 20 is 3 MiB. Twice the largest example gives the 6 in SizeLimit, which is followed by
  // that example's size in bytes.
  std::filesystem::resize_file(grown, 3 << 20);
  std::filesystem::copy_file(paths[1], huge);
  // One byte over 256 MiB. The TooLarge line names the 256 MiB limit, not the file's own size.
  std::filesystem::resize_file(huge, (256ull << 20) + 1);
  paths.push_back(grown);
  paths.push_back(huge);
  lines = run(inputFor(paths));
  EXPECT_EQ(LinesOfKind(lines, "SizeLimit"),
            (std::vector<std::string>{"Halvick,SizeLimit,6," + std::to_string(3 << 20)}));
  // The program words the size as it writes every size.
  EXPECT_TRUE(LinesOfKind(lines, "Error").empty());
  EXPECT_EQ(LinesOfKind(lines, "TooLarge"),
            (std::vector<std::string>{"Halvick,TooLarge," + std::to_string(256ull << 20) + "," + huge}));
  // Twelve examples given; eleven used once the huge one is left out.
  EXPECT_EQ(LinesOfKind(lines, "Examples"), (std::vector<std::string>{"Halvick,Examples,11,12"}));
}

TEST_F(HalvickRun, UnrelatedFilesGiveNoPattern) {
  std::vector<std::string> paths;
  for (int i = 0; i < 10; ++i) {
    paths.push_back((folder / ("random" + std::to_string(i))).string());
    halvick_test::WriteFile(paths.back(), halvick_test::RandomBytes(3000 + i, 77 + i));
  }
  int status = 0;
  const auto lines = run(inputFor(paths), &status);
  // With no pattern found, the tool exits with a non-zero status and writes one Failed line.
  EXPECT_NE(status, 0);
  EXPECT_TRUE(LinesOfKind(lines, "SOFIdentifier").empty());
  EXPECT_TRUE(LinesOfKind(lines, "EOFIdentifier").empty());
  ASSERT_EQ(LinesOfKind(lines, "Failed").size(), 1u);
}

TEST_F(HalvickRun, RefusesAStartTooShortAndNeverGivesEndsWithoutAStart) {
  // Three common bytes at the start, a long common trailer.
  std::vector<std::string> paths;
  for (int i = 0; i < 10; ++i) {
    Bytes file = {'A', 'B', 'C'};
    Bytes body = halvick_test::RandomBytes(2000 + i, 500 + i);
    // body[0] is the file's fourth byte, so only ABC is common at the start. Three bytes are
    // refused as too short, and the common trailer yields no end identifier without a start.
    body[0] = static_cast<uint8_t>('D' + i);  // the fourth byte differs
    file.insert(file.end(), body.begin(), body.end());
    for (char c : std::string("TRAILER-TRAILER")) file.push_back(static_cast<uint8_t>(c));
    paths.push_back((folder / ("f" + std::to_string(i))).string());
    halvick_test::WriteFile(paths.back(), file);
  }
  const auto lines = run(inputFor(paths));
  EXPECT_TRUE(LinesOfKind(lines, "SOFIdentifier").empty());
  EXPECT_TRUE(LinesOfKind(lines, "EOFIdentifier").empty());
  ASSERT_EQ(LinesOfKind(lines, "Failed").size(), 1u);
  EXPECT_NE(LinesOfKind(lines, "Failed")[0].find("too short"), std::string::npos);
}

TEST_F(HalvickRun, AnEndIdentifierFoundEarlierInsideAnExampleIsNotUsed) {
  // Large examples, one holding the trailer across the tool's 1 MiB
  // read-window boundary: the scanner would end that file there.
  auto paths = halvick_test::WriteSamples(folder, 10, 2u << 20);
  Bytes sample = halvick_test::SampleOfFormat(3u << 20, 4242);
  const std::string trailer = "ENDMARK!";
  // Places a copy of the trailer 4 bytes before the 1 MiB mark, so it straddles that boundary with
  // half on each side.
  std::copy(trailer.begin(), trailer.end(), sample.begin() + (1 << 20) - 4);
  halvick_test::WriteFile(paths[3], sample);
  const auto lines = run(inputFor(paths));
  // The start identifiers are still learned. The trailer must not become an end identifier,
  // because in one example it also occurs long before the end.
  EXPECT_EQ(LinesOfKind(lines, "SOFIdentifier").size(), 2u);
  for (const std::string& line : LinesOfKind(lines, "EOFIdentifier"))
    EXPECT_EQ(line.find("454E444D41524B21"), std::string::npos) << line;
}

TEST_F(HalvickRun, ExamplesThatCannotBeReadAreNamedAndLeftOut) {
  auto paths = halvick_test::WriteSamples(folder, 10);
  const std::string fifo = (folder / "fifo.tvr").string();
  // Opening a FIFO for reading waits for a writer. Asserting mkfifo keeps the test from passing
  // when no FIFO was made.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "dir.tvr");
  std::string input = inputFor(paths);
  // Prepended so these come first: the line without "-f" gives errors[0], followed by the FIFO,
  // the folder and the missing file in that order.
  input.insert(0, "-f " + fifo + "\r-f " + (folder / "dir.tvr").string() + "\r-f " +
                      (folder / "missing").string() + "\rnot an example\r");
  const auto lines = run(input);
  const auto errors = LinesOfKind(lines, "Error");
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_NE(errors[1].find("fifo.tvr: not a regular file"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("dir.tvr: not a regular file"), std::string::npos) << errors[2];
  EXPECT_NE(errors[3].find("No such file"), std::string::npos) << errors[3];
  // Thirteen examples given; the three that cannot be read are left out.
  EXPECT_EQ(LinesOfKind(lines, "Examples"), (std::vector<std::string>{"Halvick,Examples,10,13"}));
  EXPECT_EQ(LinesOfKind(lines, "SOFIdentifier").size(), 2u);
}

}  // namespace
