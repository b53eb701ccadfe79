// Failing writes and failing reads: what the tool reports, what lands in the
// output file, and that the next range is copied as usual.

#include "Fixtures.h"
#include "ToolProcess.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr std::int64_t kFailureSourceSize = kWindow + 1000000;

using FailureTest = PatternSourceTest<kFailureSourceSize>;

// A full disk: the failed chunk is reported with -1 and ends its range, even
// one that would go on into the next window.
TEST_P(FailureTest, FullDiskEndsTheRangeWithMinusOne) {
  const std::string full = outputs_.file("full");
  const std::string output = outputs_.file("after");
  ToolOptions fullOnce;
  fullOnce.extraEnvironment = {"LD_PRELOAD=" + kFaultyIoShim, "FAULTY_WRITE_FULL=1",
                               "ASAN_OPTIONS=verify_asan_link_order=0"};
  const ToolRun run = ToolProcess::run(
      GetParam(), setUp(4096) + "2\n" + full + "\n33554000,1000\n" + "2\n" + output + "\n0,10\n0\n",
      fullOnce);
  EXPECT_EQ(run.out, lines({"#,0", "#,1", "#,2", "#,0", "#,3", "#,4"}) + report(-1, 33554000) +
                         lines({"#,0", "#,3", "#,4"}) + report(10, 0) + lines({"#,0", kExitLine}));
  EXPECT_EQ(ReadWholeFile(full), "");
  EXPECT_TRUE(ReadWholeFile(output) == patternBytes(0, 10));
  EXPECT_EQ(run.err, "");
}

// A file size limit makes the first write come back short and the retry
// fail: the file holds exactly the bytes that fitted, at their own places.
TEST_P(FailureTest, ShortWriteKeepsItsBytesAndReportsTheFailure) {
  const std::string cut = outputs_.file("cut");
  const std::string fits = outputs_.file("fits");
  ToolOptions limited;
  limited.fileSizeLimit = 500;
  const ToolRun run = ToolProcess::run(
      GetParam(), setUp(512) + "2\n" + cut + "\n300,1000\n2\n" + fits + "\n40,400\n0\n", limited);
  EXPECT_EQ(run.out, lines({"#,0", "#,1", "#,2", "#,0", "#,3", "#,4"}) + report(-1, 300) +
                         lines({"#,0", "#,3", "#,4"}) + report(400, 40) +
                         lines({"#,0", kExitLine}));
  EXPECT_TRUE(ReadWholeFile(cut) == patternBytes(300, 500));
  EXPECT_TRUE(ReadWholeFile(fits) == patternBytes(40, 400));
}

// Writes that take only part of each chunk are continued where they stopped
// until the whole chunk is written.
TEST_P(FailureTest, ShortWritesAreContinuedAtTheirOwnPosition) {
  const std::string output = outputs_.file("out");
  ToolOptions cutting;
  cutting.extraEnvironment = {"LD_PRELOAD=" + kFaultyIoShim, "FAULTY_WRITE_MAX=4093",
                              "ASAN_OPTIONS=verify_asan_link_order=0"};
  const std::int64_t offset = kWindow - 100000;
  const ToolRun run = ToolProcess::run(
      GetParam(), setUp(4096) + "2\n" + output + "\n" + std::to_string(offset) + ",300000\n0\n",
      cutting);
  EXPECT_EQ(run.out, lines({"#,0", "#,1", "#,2", "#,0", "#,3", "#,4"}) + report(100000, offset) +
                         report(200000, kWindow) + lines({"#,0", kExitLine}));
  EXPECT_TRUE(ReadWholeFile(output) == patternBytes(offset, 300000));
}

// One unreadable sector inside the first window: ranges around it are
// copied whole; a range that reaches it keeps the bytes before it, says the
// unreadable bytes once with "#,7" (never "#,6", which ends a range), leaves
// only that sector's bytes as zeros, though the tool reads in blocks of 4096,
// and goes on with the bytes after it: on a failing disk the rest of a file
// is worth having. Alike whether the disk fails the whole read or gives the
// sectors before the bad one first.
TEST_P(FailureTest, AnUnreadableSectorCostsOnlyItsOwnBytes) {
  constexpr std::int64_t kBad = 20000123;
  constexpr std::int64_t kBadSector = 19999744;  // the 512-byte sector that holds kBad
  constexpr std::int64_t kSectorEnd = kBadSector + 512;
  // A piece of an output file: bytes of the source, or zeros where it could not be read.
  struct Piece {
    std::int64_t length;
    bool unreadable = false;
  };
  struct Row {
    std::string what;
    std::int64_t offset;
    std::int64_t length;
    std::vector<Piece> pieces;
  };
  const std::int64_t toNextWindow = kWindow + 10 - 21000000;
  const std::int64_t afterEnd = 19990000 + 20000 - kSectorEnd;
  const std::vector<Row> table = {
      {"before it in its window", 1000, 100, {{100}}},
      {"across it", 19990000, 20000, {{kBadSector - 19990000}, {512, true}, {afterEnd}}},
      {"starting in its sector", kBad - 10, 100, {{100, true}}},
      {"ending in its sector", kBadSector - 50, 60, {{50}, {10, true}}},
      {"starting in it, ending after it",
       kBad,
       1000,
       {{kSectorEnd - kBad, true}, {1000 - (kSectorEnd - kBad)}}},
      {"after it in its window", kBad + 100000, 100, {{100}}},
      {"in the next window", kWindow + 5, 10, {{10}}},
      {"from after it into the next window", 21000000, toNextWindow, {{kWindow - 21000000}, {10}}},
      {"at the start of its window", 0, 10, {{10}}},
  };

  for (const bool shortRead : {false, true}) {
    ToolOptions failing;
    failing.extraEnvironment = {"LD_PRELOAD=" + kFaultyIoShim,
                                "FAULTY_READ_OFFSET=" + std::to_string(kBad),
                                std::string("FAULTY_READ_MODE=") + (shortRead ? "short" : "error"),
                                "ASAN_OPTIONS=verify_asan_link_order=0"};
    std::string input = setUp(4096);
    std::string expected = lines({"#,0", "#,1", "#,2"});
    std::vector<std::string> contents;
    for (std::size_t i = 0; i < table.size(); ++i) {
      const Row& row = table[i];
      input += "2\n" + outputs_.file("File" + std::to_string(i)) + "\n" +
               std::to_string(row.offset) + "," + std::to_string(row.length) + "\n";
      expected += lines({"#,0", "#,3", "#,4"});
      std::string content;
      std::int64_t at = row.offset;
      for (const Piece& piece : row.pieces) {
        expected += piece.unreadable ? unreadable(piece.length, at) : report(piece.length, at);
        content += piece.unreadable ? std::string(static_cast<std::size_t>(piece.length), '\0')
                                    : patternBytes(at, piece.length);
        at += piece.length;
      }
      contents.push_back(content);
    }
    input += "0\n";
    expected += lines({"#,0", kExitLine});

    const ToolRun run = ToolProcess::run(GetParam(), input, failing);
    EXPECT_EQ(run.out, expected) << (shortRead ? "short reads" : "failing reads");
    EXPECT_EQ(run.err, "");
    for (std::size_t i = 0; i < table.size(); ++i)
      EXPECT_TRUE(ReadWholeFile(outputs_.file("File" + std::to_string(i))) == contents[i])
          << table[i].what << (shortRead ? " (short reads)" : " (failing reads)");
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, FailureTest, testing::ValuesIn(kBuilds), buildName);

}  // namespace
