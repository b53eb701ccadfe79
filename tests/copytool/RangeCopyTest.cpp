// Ranges copied by the real tool over pipes: every report line and every
// output byte against a patterned source.

#include "Fixtures.h"
#include "ToolProcess.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The source is one window plus 5000000 bytes, so a range can cross the first window's end, and
// the second window stops early at the source's end.
constexpr std::int64_t kSourceSize = kWindow + 5000000;

// Follows the reports of a range that reaches past the source's end; a range wholly inside the
// source gets none.
const std::string kRangeEnded = "#,6\n";

using RangeCopyTest = PatternSourceTest<kSourceSize>;

// Optional existing content is written to the output before the run, so truncation of an older
// file is checked.
struct RangeCase {
  std::string what;
  std::int64_t offset;
  std::int64_t length;
  std::string reports;                       // the "#,5" and "#,6" lines expected
  std::optional<std::string> existing = {};  // output content before the copy
};

// All rows run in one tool process with block size 4096, so later rows read from a window an
// earlier row loaded. A report splits wherever a range crosses kWindow: 1000 bytes from 33554000
// give 432 bytes up to kWindow and 568 from it.
TEST_P(RangeCopyTest, CopiesEveryRangeOfTheTableInOneRun) {
  const std::int64_t end = kSourceSize;
  const std::vector<RangeCase> table = {
      {"inside one window", 1000, 100, report(100, 1000)},
      {"again inside the loaded window", 2000, 5000, report(5000, 2000)},
      {"across two windows", 33554000, 1000, report(432, 33554000) + report(568, kWindow)},
      {"at a window start", kWindow, 1, report(1, kWindow)},
      {"a whole window and a little", 0, kWindow + 10, report(kWindow, 0) + report(10, kWindow)},
      {"past the end", end - 100, 1000, report(100, end - 100) + kRangeEnded},
      {"beyond the end", end + 10, 10, kRangeEnded},
      {"the whole source and more", 0, end + 1,
       report(kWindow, 0) + report(end - kWindow, kWindow) + kRangeEnded},
      {"length 0 on an existing file", 5, 0, "", std::string("old content")},
      {"existing longer output truncated", 77, 50, report(50, 77), std::string(10000, 'x')},
      {"last byte", end - 1, 1, report(1, end - 1)},
  };

  std::string input = setUp(4096);
  std::string expected = lines({"#,0", "#,1", "#,2"});
  // Input and expected output grow together: each copy command prints the menu, path and range
  // prompts, then the row's reports.
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string output = outputs_.file("File" + std::to_string(i));
    if (table[i].existing) writeFile(output, *table[i].existing);
    input += "2\n" + output + "\n" + std::to_string(table[i].offset) + "," +
             std::to_string(table[i].length) + "\n";
    expected += lines({"#,0", "#,3", "#,4"}) + table[i].reports;
  }
  input += "0\n";
  expected += lines({"#,0", kExitLine});

  const ToolRun run = ToolProcess::run(GetParam(), input);
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exitStatus, 0);

  for (std::size_t i = 0; i < table.size(); ++i) {
    const RangeCase& range = table[i];
    // The output must hold only the part of the range inside the source. For "past the end",
    // clamp(100, 0, 1000) gives 100. For "beyond the end", -10 clamps to 0, as does any row of
    // length 0, so those outputs must be empty.
    const std::int64_t copied = std::clamp<std::int64_t>(end - range.offset, 0, range.length);
    const std::string output = ReadWholeFile(outputs_.file("File" + std::to_string(i)));
    EXPECT_EQ(output.size(), static_cast<std::size_t>(copied)) << range.what;
    EXPECT_TRUE(output == patternBytes(range.offset, copied)) << range.what << ": bytes differ";
  }
}

// The window is the largest multiple of the block size not above 32 MiB, so
// a range across its end shows where the tool read the next window.
TEST_P(RangeCopyTest, WindowEndsAtTheLargestMultipleOfTheBlockSize) {
  // windowEnd is the largest multiple of blockSize not above kWindow: 3000 gives 11184 blocks,
  // 33552000 bytes; 2352 gives 14266 blocks, 33553632 bytes.
  const struct {
    std::int64_t blockSize;
    std::int64_t windowEnd;
  } table[] = {
      {512, kWindow},   {2048, kWindow},  {4096, kWindow},
      {3000, 33552000}, {2352, 33553632}, {kWindow, kWindow},
  };
  for (const auto& row : table) {
    const std::string output = outputs_.file("out");
    // Ten bytes before windowEnd and ten after, so the first report stops exactly at the window's
    // end and the second starts there.
    const std::int64_t offset = row.windowEnd - 10;
    const ToolRun run = ToolProcess::run(GetParam(), setUp(row.blockSize) + "2\n" + output + "\n" +
                                                         std::to_string(offset) + ",20\n0\n");
    EXPECT_EQ(run.out, lines({"#,0", "#,1", "#,2", "#,0", "#,3", "#,4"}) + report(10, offset) +
                           report(10, row.windowEnd) + lines({"#,0", kExitLine}))
        << "block size " << row.blockSize;
    EXPECT_TRUE(ReadWholeFile(output) == patternBytes(offset, 20))
        << "block size " << row.blockSize;
  }
}

// A second source replaces the first; a failed one leaves none.
TEST_P(RangeCopyTest, SettingASourceReplacesTheOldOne) {
  const std::string small = outputs_.file("small.img");
  writeFile(small, patternBytes(0, 300));
  const std::string missing = outputs_.file("missing.img");
  const std::string output = outputs_.file("out");
  // The 300-byte source replaces the large one, so 250,100 copies only 50 bytes and ends the
  // range. Once the missing source fails, command 2 prints only the menu and asks for no path,
  // because no source is left.
  const ToolRun run =
      ToolProcess::run(GetParam(), setUp(512) + "1\n" + small + "\n512\n" + "2\n" + output +
                                       "\n250,100\n" + "1\n" + missing + "\n" + "2\n0\n");
  EXPECT_EQ(run.out, lines({"#,0", "#,1", "#,2", "#,0", "#,1", "#,2", "#,0", "#,3", "#,4"}) +
                         report(50, 250) + kRangeEnded +
                         lines({"#,0", "#,1", "!,1,-1," + missing, "#,0", "#,0", kExitLine}));
  EXPECT_TRUE(ReadWholeFile(output) == patternBytes(250, 50));
}

INSTANTIATE_TEST_SUITE_P(Builds, RangeCopyTest, testing::ValuesIn(kBuilds), buildName);

}  // namespace
