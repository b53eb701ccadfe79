// Reading the scanner's and block-map tool's lines, one table per rule.
#include "toolruns/ToolLines.h"
#include "toolruns/ScannerWork.h"

#include <gtest/gtest.h>

#include <string>

using namespace toolruns;

namespace {

// "VDB,Blankspace", the count and the records, each number in 20 characters.
std::string freeRangeLine(uint64_t count,
                          const std::vector<std::pair<uint64_t, uint64_t>>& records) {
  auto field = [](uint64_t n) {
    std::string digits = std::to_string(n);
    return std::string(20 - digits.size(), '0') + digits;
  };
  std::string line = "VDB,Blankspace" + field(count);
  for (const auto& [start, length] : records) line += field(start) + field(length);
  return line;
}

}  // namespace

TEST(ToolLines, EveryKindIsToldByItsMarkerAtTheFirstOrSecondByte) {
  const struct {
    std::string line;
    ToolLineKind kind;
  } cases[] = {
      {"Dastrel,prompt:", ToolLineKind::OptionPrompt},
      {"\x07"
       "Dastrel,prompt:",
       ToolLineKind::OptionPrompt},  // one stray byte
      {"\x07\x07"
       "Dastrel,prompt:",
       ToolLineKind::Other},  // two: no longer the prompt
      {"xyDastrel,prompt:", ToolLineKind::Other},
      {"Dastrel,SourceFile,prompt:", ToolLineKind::SourcePrompt},
      {"$Dastrel,SourceFile,prompt:", ToolLineKind::SourcePrompt},
      {"ALLDONE", ToolLineKind::ShellAllDone},
      {" ALLDONE", ToolLineKind::ShellAllDone},
      {"bash-5.2$ ALLDONE", ToolLineKind::ShellAllDone},  // as the line's last bytes
      {"ALLDONE later", ToolLineKind::ShellAllDone},
      {"COMPLETED,Setup", ToolLineKind::SetupCompleted},
      {"Dastrel,1048576,FilesCreated,3", ToolLineKind::Progress},
      {"Dastrel,BadBlock,7", ToolLineKind::BadBlocks},
      {"Dastrel,512,filefound,100,jpg,JPEG,1,9,source,/dev/sdb2", ToolLineKind::FoundFile},
      {"Dastrel,512,FILEFOUND,100,jpg,JPEG,1,9,source,/dev/sdb2",
       ToolLineKind::FoundFile},  // case ignored
      {"Dastrel,4096,Finished", ToolLineKind::Finished},
      {"Dastrel,4096,DiskFull", ToolLineKind::DiskFull},
      {"Dastrel,4096,DeviceGone", ToolLineKind::DeviceGone},
      {"Dastrel,4096,finished", ToolLineKind::Finished},
      {"Dastrel,0,Continue?", ToolLineKind::Question},
      {"Dastrel,Error,option -k is not known", ToolLineKind::ScannerError},
      {"Dastrel,Error,Finished", ToolLineKind::ScannerError},  // an error never ends the scan
      {"Dastrel,error,x,filefound", ToolLineKind::ScannerError},
      {"Dastrel,0,TypesList,Start", ToolLineKind::Other},  // the format list, read elsewhere
      {"Dastrel,12,Something", ToolLineKind::Other},
      {"FATALDISKERROR:cannot open /dev/sdz", ToolLineKind::FatalDiskError},
      {"VDB,embedded_start,0", ToolLineKind::EmbeddedStart},
      {"VDB,blockSize,4096", ToolLineKind::BlockSize},
      {"VDB,totalBlocks,2000", ToolLineKind::TotalBlocks},
      {freeRangeLine(0, {}), ToolLineKind::FreeRanges},
      {"Quorrel,ERROR,not a FAT or HFS+ volume", ToolLineKind::MapError},
      {"Quorrel,COMPLETED", ToolLineKind::MapCompleted},
      {"Quorrel,DeviceGone", ToolLineKind::DeviceGone},
      {"  VDB,blockSize,4096", ToolLineKind::Other},  // markers further in do not count
      {"sudo: a password is required", ToolLineKind::Other},
      {"", ToolLineKind::Other},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToolLineKindName(ClassifyToolLine(c.line)), ToolLineKindName(c.kind))
        << '"' << c.line << '"';
}

TEST(ToolLines, FoundFileFieldsAndTheSourceBoundedByItsLength) {
  const struct {
    std::string line;
    FoundFile expected;
  } cases[] = {
      {"Dastrel,1048576,filefound,20480,jpg,JPEG,1,9,source,/dev/sdb2",
       {"jpg", "JPEG", 1048576, 20480, "/dev/sdb2"}},
      // Commas in the source: only field 8 bounds it.
      {"Dastrel,0,filefound,10,txt,Text,2,19,source,/tmp/a,b,c.img//",
       {"txt", "Text", 0, 10, "/tmp/a,b,c.img//"}},
      {"Dastrel,0,filefound,10,txt,Text,2,12,source,/tmp/a,b,c.img//",
       {"txt", "Text", 0, 10, "/tmp/a,b,c.i"}},
      // A count of 0 gives an empty source; a count past the end what there is.
      {"Dastrel,5,filefound,6,png,PNG,3,0,source,/dev/sdb2", {"png", "PNG", 5, 6, ""}},
      {"Dastrel,5,filefound,6,png,PNG,3,400,source,/dev/sdb2", {"png", "PNG", 5, 6, "/dev/sdb2"}},
      // Capitals in the marker word; a stray byte before the line.
      {"\x07"
       "Dastrel,7,FILEFOUND,8,gif,GIF,1,3,source,abc",
       {"gif", "GIF", 7, 8, "abc"}},
      // Fields that are not numbers read as 0; a line cut short has no source.
      {"Dastrel,x12,filefound,-4,mp3,MP3,1,a,source,abc", {"mp3", "MP3", 0, 0, ""}},
      {"Dastrel,99,filefound,8,gif", {"gif", "", 99, 8, ""}},
      // Offsets beyond 2^53 stay exact.
      {"Dastrel,18446744073709551615,filefound,9007199254740993,bin,ELF,1,1,source,d",
       {"bin", "ELF", 18446744073709551615ull, 9007199254740993ull, "d"}},
  };
  for (const auto& c : cases) {
    const FoundFile found = ReadFoundFile(c.line);
    EXPECT_EQ(found.start, c.expected.start) << c.line;
    EXPECT_EQ(found.length, c.expected.length) << c.line;
    EXPECT_EQ(found.extension, c.expected.extension) << c.line;
    EXPECT_EQ(found.type, c.expected.type) << c.line;
    EXPECT_EQ(found.source, c.expected.source) << c.line;
  }
}

TEST(ToolLines, NumbersOfProgressBadBlocksAndBlockSize) {
  EXPECT_EQ(ReadProgressBytes("Dastrel,1048576,FilesCreated,3"), 1048576u);
  EXPECT_EQ(ReadProgressBytes("Dastrel,,FilesCreated,3"), 0u);
  EXPECT_EQ(ReadBadBlockCount("Dastrel,BadBlock,12"), 12u);
  EXPECT_EQ(ReadBadBlockCount("Dastrel,BadBlock,many"), 0u);
  EXPECT_EQ(ReadNumberField("a,99999999999999999999999,b", 2),
            UINT64_MAX);  // saturates, never wraps
  const std::pair<const char*, uint64_t> ratios[] = {
      {"VDB,blockSize,4096", 8}, {"VDB,blockSize,512", 1},     {"VDB,blockSize,1000", 1},
      {"VDB,blockSize,0", 0},    {"VDB,blockSize,511", 0},     {"VDB,blockSize,", 0},
      {"VDB,blockSize,big", 0},  {"VDB,blockSize,65536", 128},
  };
  for (const auto& [line, ratio] : ratios) EXPECT_EQ(ReadBlockRatio(line), ratio) << line;
}

TEST(ToolLines, FreeRangesAreReadFromTheFixedLayout) {
  const std::string three = freeRangeLine(3, {{64, 8}, {200, 1}, {1000, 4096}});
  EXPECT_EQ(ReadFreeRangeCount(three), 3u);
  EXPECT_EQ(ReadFreeRange(three, 0), (FreeRange{64 * 512, 8 * 512}));
  EXPECT_EQ(ReadFreeRange(three, 1), (FreeRange{200 * 512, 512}));
  EXPECT_EQ(ReadFreeRange(three, 2), (FreeRange{1000 * 512, 4096 * 512}));

  EXPECT_EQ(ReadFreeRangeCount(freeRangeLine(0, {})), 0u);
  EXPECT_EQ(ReadFreeRangeCount("VDB,Blankspace"), 0u);

  // A count beyond the records: the last one cut short, then empty ones.
  const std::string cut = freeRangeLine(4, {{10, 20}}) + "0000000000000000003000000000000";
  EXPECT_EQ(ReadFreeRangeCount(cut), 4u);
  EXPECT_EQ(ReadFreeRange(cut, 0), (FreeRange{10 * 512, 20 * 512}));
  EXPECT_EQ(ReadFreeRange(cut, 1),
            (FreeRange{30 * 512, 0}));  // the length is read where it stands, from what there is
  EXPECT_EQ(ReadFreeRange(cut, 2), (FreeRange{}));
  EXPECT_EQ(ReadFreeRange(cut, UINT64_MAX), (FreeRange{}));
  // Fields filled with blanks instead of zeros read the same.
  auto blankFilled = [](uint64_t n) {
    const std::string digits = std::to_string(n);
    return std::string(20 - digits.size(), ' ') + digits;
  };
  const std::string blanks = "VDB,Blankspace" + blankFilled(1) + blankFilled(64) + blankFilled(8);
  EXPECT_EQ(ReadFreeRangeCount(blanks), 1u);
  EXPECT_EQ(ReadFreeRange(blanks, 0), (FreeRange{64 * 512, 8 * 512}));
}

TEST(ToolLines, AFreeRangeWithANegativeStartIsPassedOver) {
  // Records in the blank-filled form, one field at a time: start, length.
  auto fields = [](std::initializer_list<std::string> numbers) {
    std::string text;
    for (const std::string& n : numbers) text += std::string(20 - n.size(), ' ') + n;
    return text;
  };
  const std::string line =
      "VDB,Blankspace" + fields({"4", "64", "8", "-5", "8", "-1", "1", "200", "1"});
  EXPECT_EQ(ReadFreeRange(line, 0), (FreeRange{64 * 512, 8 * 512}));
  EXPECT_TRUE(ReadFreeRange(line, 1).negativeStart);
  EXPECT_EQ(ReadFreeRange(line, 1).start, 0u) << "read as 0, it would scan the live files";

  // The walk skips them within one answer, and ends with "q" when a
  // negative record is the last.
  for (const auto& [mapLine, wanted] :
       {std::pair{line, std::vector<std::string>{"32768", "102400", "q"}},
        std::pair{"VDB,Blankspace" + fields({"2", "64", "8", "-64", "8"}),
                  std::vector<std::string>{"32768", "q"}}}) {
    ScannerWork work;
    work.devblockratio = 1;
    work.TakeFreeRanges(mapLine);
    std::vector<std::string> answers;
    for (size_t i = 0; i < wanted.size(); ++i)
      answers.push_back(work.NextAnswer(
          [](const FreeRange& range, uint64_t) { return std::to_string(range.start); }));
    EXPECT_EQ(answers, wanted);
    // A block passes them over the same way: its starts are the same.
    ScannerWork blocks;
    blocks.devblockratio = 1;
    blocks.TakeFreeRanges(mapLine);
    std::vector<std::string> blockAnswers;
    for (size_t i = 0; i < 2; ++i)
      blockAnswers.push_back(blocks.NextBlockAnswer(
          [](const std::vector<FreeRange>& ranges) {
            std::string starts;
            for (const FreeRange& range : ranges) starts += std::to_string(range.start) + ";";
            return starts;
          },
          4096));
    std::string wantedStarts;
    for (size_t i = 0; i + 1 < wanted.size(); ++i) wantedStarts += wanted[i] + ";";
    EXPECT_EQ(blockAnswers, (std::vector<std::string>{wantedStarts, "q"}));
  }
}

// A block answer holds as many of the next ranges as its line's bound lets
// it, every range once and in order; a range too long alone still goes.
TEST(ToolLines, ABlockAnswerTakesTheRangesThatFitItsLine) {
  const std::string map = freeRangeLine(5, {{1, 1}, {3, 1}, {5, 1}, {7, 1}, {9, 100000000000}});
  const auto startsLine = [](const std::vector<FreeRange>& ranges) {
    std::string line = "L";  // one byte of options, then one start per range
    for (const FreeRange& range : ranges) line += " " + std::to_string(range.start / 512);
    return line;
  };
  const struct {
    size_t maxLine;
    std::vector<std::string> answers;
  } cases[] = {
      {4096, {"L 1 3 5 7 9", "q"}},
      {6, {"L 1 3", "L 5 7", "L 9", "q"}},
      {1, {"L 1", "L 3", "L 5", "L 7", "L 9", "q"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxLine);
    ScannerWork work;
    work.devblockratio = 1;
    work.TakeFreeRanges(map);
    std::vector<std::string> answers;
    for (size_t i = 0; i < c.answers.size(); ++i)
      answers.push_back(work.NextBlockAnswer(startsLine, c.maxLine));
    EXPECT_EQ(answers, c.answers);
  }
  // Queued lines go first, whole; a stopped walk answers "q".
  ScannerWork work;
  work.devblockratio = 1;
  work.TakeFreeRanges(map);
  work.DastrelLines1 = {"first"};
  EXPECT_EQ(work.NextBlockAnswer(startsLine, 4096), "first");
  work.StopRanges();
  EXPECT_EQ(work.NextBlockAnswer(startsLine, 4096), "q");
  EXPECT_EQ(RangeListArgument({{512, 1024}, {4096, 8}}), "512:1024,4096:8");
}

// The scanner waits at its prompt while the answer is made: a block is found
// in a few builds of its line, not in one build for each range it takes
// (which, for a line of 4,096 bytes, was hundreds of lines of growing length).
TEST(ToolLines, ABlockAnswerBuildsItsLineAFewTimesOnly) {
  std::vector<std::pair<uint64_t, uint64_t>> records;
  for (uint64_t k = 0; k < 5000; ++k) records.push_back({2 * k + 1, 1});
  const struct {
    size_t maxLine, rangesInABlock;
  } cases[] = {{4096, 4096}, {1000, 1000}, {100000, 5000}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxLine);
    ScannerWork work;
    work.devblockratio = 1;
    work.TakeFreeRanges(freeRangeLine(records.size(), records));
    size_t builds = 0;
    const auto line = [&](const std::vector<FreeRange>& ranges) {
      ++builds;
      return std::string(ranges.size(), 'r');
    };
    EXPECT_EQ(work.NextBlockAnswer(line, c.maxLine).size(), c.rangesInABlock);
    EXPECT_LE(builds, 30u);
    EXPECT_EQ(work.rangesindex, c.rangesInABlock) << "the next block begins after this one";
  }
}

// The scanner's count runs on across the ranges sent: where it stands on the
// device is the count plus the bytes before the range it is in that no range
// covered.
TEST(ToolLines, TheScannersCountIsPlacedInTheRangeItHasReached) {
  ScannerWork work;
  work.devblockratio = 1;
  EXPECT_EQ(work.SkippedBefore(1000), 0u) << "nothing sent, nothing skipped";
  // Sectors (100, 50), (300, 20), (1000, 10), in two blocks.
  work.TakeFreeRanges(freeRangeLine(3, {{100, 50}, {300, 20}, {1000, 10}}));
  const auto line = [](const std::vector<FreeRange>& ranges) {
    return std::string(ranges.size(), 'r');
  };
  EXPECT_EQ(work.NextBlockAnswer(line, 2), "rr");
  EXPECT_EQ(work.NextBlockAnswer(line, 2), "r");
  const struct {
    uint64_t scannedSectors, skippedSectors;
  } cases[] = {{0, 100}, {49, 100}, {50, 250}, {69, 250}, {70, 930}, {80, 930}, {5000, 930}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scannedSectors);
    EXPECT_EQ(work.SkippedBefore(c.scannedSectors * 512), c.skippedSectors * 512);
  }
}

TEST(ToolLines, ErrorTextsKeepTheirCommas) {
  EXPECT_EQ(ReadErrorText("Dastrel,Error,custom format X left out: bad, very bad"),
            "custom format X left out: bad, very bad");
  EXPECT_EQ(ReadErrorText("Quorrel,ERROR,not a FAT or HFS+ volume"), "not a FAT or HFS+ volume");
  EXPECT_EQ(ReadErrorText("FATALDISKERROR:cannot read /dev/sdb, gone"),
            "cannot read /dev/sdb, gone");
  EXPECT_EQ(ReadErrorText("Dastrel,Error"), "");
}

TEST(ToolLines, TheSourceLineEndsWithTheToolsPathEnd) {
  EXPECT_EQ(SourceLine("/dev/sdb2"), "-d /dev/sdb2//");
}
