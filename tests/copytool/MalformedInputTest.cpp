// Answers the driver should never send: each ends in a defined line, never
// in a loop, a stale value or a read outside a buffer. Run on both builds;
// the sanitizer build aborts with a report on any memory or UB fault.

#include "Fixtures.h"
#include "ToolProcess.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

constexpr std::int64_t kMalformedInputSourceSize = 10000;

struct Case {
  std::string what;
  std::string input;             // SRC and OUT stand for the source and the output path
  std::string expected;          // the whole transcript without the exit line
  std::int64_t outputSize = -1;  // -1: OUT must not exist
};

std::string substitute(std::string text, const std::string& name, const std::string& value) {
  for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
    text.replace(at, name.size(), value);
  return text;
}

const std::string kSetUp = "1\nSRC\n512\n";
const std::string kSetUpLines = lines({"#,0", "#,1", "#,2"});
// A good range first, so that a bad answer after it could only be copied
// from values left over.
const std::string kGoodRange = "2\nOUT.first\n0,100\n";
const std::string kGoodRangeLines = lines({"#,0", "#,3", "#,4", "#,5,100,0"});
// A range answer the tool cannot read is answered "!,3": the driver counts
// that file as failed instead of taking its empty output for a copy.
const std::string kBadRangeLines =
    kSetUpLines + kGoodRangeLines + lines({"#,0", "#,3", "#,4", "!,3", "#,0"});

std::vector<Case> cases() {
  std::vector<Case> table = {
      {"no input at all", "", lines({"#,0"})},
      {"end after the command", "1\n", lines({"#,0", "#,1"})},
      {"end inside the source path", "1\nSRC", lines({"#,0", "#,1"})},
      {"end before the block size", "1\nSRC\n", lines({"#,0", "#,1", "#,2"})},
      {"end at the next command", kSetUp, kSetUpLines + lines({"#,0"})},
      {"end before the output path", kSetUp + "2\n", kSetUpLines + lines({"#,0", "#,3"})},
      {"end inside the output path", kSetUp + "2\nOUT", kSetUpLines + lines({"#,0", "#,3"})},
      {"end before the range", kSetUp + "2\nOUT\n", kSetUpLines + lines({"#,0", "#,3", "#,4"}), 0},
      {"end inside the range", kSetUp + "2\nOUT\n100,", kSetUpLines + lines({"#,0", "#,3", "#,4"}),
       0},
      {"a whole range then the end", kSetUp + "2\nOUT\n0,10",
       kSetUpLines + lines({"#,0", "#,3", "#,4", "#,5,10,0", "#,0"}), 10},
      {"command not a number", "abc\n0\n", lines({"#,0", "#,0"})},
      {"command of a lone sign", "-\n0\n", lines({"#,0", "#,0"})},
      {"command above 32 bits", "99999999999\n2\n0\n", lines({"#,0", "#,0", "#,0"})},
      {"source path with a zero byte", std::string("1\nSRC\0x\n0\n", 11),
       lines({"#,0", "#,1", "!,1,-1,SRC", "#,0"})},
      {"output path with a zero byte", kSetUp + std::string("2\nOUT\0x\n0\n", 10),
       kSetUpLines + lines({"#,0", "#,3", "!,2,OUT", "#,0"})},
      {"negative offset", kSetUp + "2\nOUT\n-5,10\n0\n",
       kSetUpLines + lines({"#,0", "#,3", "#,4", "#,6", "#,0"}), 0},
      {"lowest offset", kSetUp + "2\nOUT\n-9223372036854775808,5\n0\n",
       kSetUpLines + lines({"#,0", "#,3", "#,4", "#,6", "#,0"}), 0},
      {"negative length", kSetUp + "2\nOUT\n0,-10\n0\n",
       kSetUpLines + lines({"#,0", "#,3", "#,4", "#,0"}), 0},
      {"highest offset and length", kSetUp + "2\nOUT\n9223372036854775807,9223372036854775807\n0\n",
       kSetUpLines + lines({"#,0", "#,3", "#,4", "#,6", "#,0"}), 0},
      {"highest length", kSetUp + "2\nOUT\n0,9223372036854775807\n0\n",
       kSetUpLines + lines({"#,0", "#,3", "#,4", "#,5,10000,0", "#,6", "#,0"}),
       kMalformedInputSourceSize},
  };
  for (const std::string blockSize :
       {"0", "-512", "33554433", "abc", "-", "99999999999999999999", "512x", "512,5"})
    table.push_back({"block size " + blockSize, "1\nSRC\n" + blockSize + "\n2\n0\n",
                     lines({"#,0", "#,1", "#,2", "!,0", "#,0", "#,0"})});
  for (const std::string range : {"abc", "100", "100;5", ",5", "100,x", "100,5x", "100 ,5",
                                  "100,\n", "99999999999999999999,5", "5,99999999999999999999"})
    table.push_back({"range answer '" + range + "'",
                     kSetUp + kGoodRange + "2\nOUT\n" + range + "\n0\n", kBadRangeLines, 0});
  return table;
}

class MalformedInputTest : public testing::TestWithParam<std::string> {};

TEST_P(MalformedInputTest, EveryCaseEndsInItsDefinedLines) {
  for (const Case& row : cases()) {
    TempDir folder;
    const std::string source = folder.file("source.img");
    const std::string output = folder.file("out");
    writeFile(source, patternBytes(0, kMalformedInputSourceSize));
    const std::string input = substitute(substitute(row.input, "SRC", source), "OUT", output);

    const ToolRun run = ToolProcess::run(GetParam(), input);
    EXPECT_EQ(run.out,
              substitute(substitute(row.expected, "SRC", source), "OUT", output) + kExitLine + "\n")
        << row.what;
    EXPECT_EQ(run.err, "") << row.what;
    EXPECT_EQ(run.exitStatus, 0) << row.what;
    if (row.outputSize < 0)
      EXPECT_FALSE(std::filesystem::exists(output)) << row.what;
    else
      EXPECT_TRUE(ReadWholeFile(output) == patternBytes(0, row.outputSize)) << row.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, MalformedInputTest, testing::ValuesIn(kBuilds), buildName);

}  // namespace
