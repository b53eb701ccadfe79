// Crafted disks: the first sector of a format's sample written at every
// sector of the disk, so that every sector is a candidate whose walk may run
// on through all the others. The scan's work stays linear in the bytes
// scanned whatever the content: for every format of the catalogue, listing
// and writing four times the bytes takes at most six times as much processor
// time. The session runs inside this process, so the process's processor
// time (every thread's) is the scan's work, and other programs busy on the
// machine do not count in it. Times are compared only with each other, in
// one run, and a run too short to time counts as the floor.
#include "ByteFields.h"
#include "MennickProcess.h"
#include "Samples.h"
#include "ScanRun.h"
#include "SessionInProcess.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>

using namespace mennick_test;

namespace {

constexpr size_t kSector = 512;
constexpr size_t kSmall = 1 << 20, kLarge = 4 << 20;
constexpr double kMostRatio = 6;
constexpr double kFloorSeconds = 0.1;
double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The processor seconds a listing run and a writing run over `image` take
// together, in one session.
double secondsToScan(const std::string& image) {
  const std::string path = MakeTempFolder() + "/storm.img";
  WriteFile(path, image);
  const std::string scan = " -o 0 -x 11111 -e disk";
  const std::string out = MakeTempFolder();
  const double began = processSeconds();
  const std::vector<RunResult> runs =
      RunSessionInProcess({"-v" + scan, "-1" + scan + " -p " + out + "//"}, path);
  const double took = processSeconds() - began;
  for (const RunResult& run : runs) EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  return took;
}

std::string headAtEverySector(const std::string& head, size_t bytes) {
  std::string image;
  image.reserve(bytes);
  while (image.size() < bytes) image += head;
  return image;
}

// `head` (a sector) at every sector of 1 MiB and of 4 MiB: the larger
// takes at most six times as long. A ratio over the bound is measured up to
// twice more, each size at its best: even processor time grows on a busy
// machine, whose other programs share the caches.
void ExpectLinear(const std::string& head) {
  const std::string smallImage = headAtEverySector(head, kSmall),
                    largeImage = headAtEverySector(head, kLarge);
  double small = HUGE_VAL, large = HUGE_VAL;
  for (int tries = 0; tries < 3 && !(large / small <= kMostRatio); ++tries) {
    small = std::min(small, std::max(secondsToScan(smallImage), kFloorSeconds));
    large = std::min(large, std::max(secondsToScan(largeImage), kFloorSeconds));
  }
  ::testing::Test::RecordProperty("seconds1MiB", std::to_string(small));
  ::testing::Test::RecordProperty("seconds4MiB", std::to_string(large));
  EXPECT_LE(large / small, kMostRatio) << small << " s for 1 MiB, " << large << " s for 4 MiB";
}

}  // namespace

class Storm : public ::testing::TestWithParam<std::string> {};

TEST_P(Storm, FourTimesTheBytesTakeAtMostSixTimesAsLong) {
  std::string head = ReadWholeFile(SamplePath(GetParam())).substr(0, kSector);
  head.resize(kSector, '\0');
  ExpectLinear(head);
}

INSTANTIATE_TEST_SUITE_P(MennickStorm, Storm, ::testing::ValuesIn(CatalogueNames()),
                         [](const auto& info) { return info.param; });

// A CRW's search for the table that closes its heap notes where the heaps
// of the heads it passes close: a head whose heap never closes, then two
// whole CRWs, each followed by such a head again. Each CRW is found with
// its own length, in a sector-step and a byte-by-byte scan, and no head
// that never closes is a find.
TEST(MennickStorm, CrwHeadsAnEarlierSearchPassedEndWhereTheirOwnHeapCloses) {
  const std::string first = ReadWholeFile(SamplePath("CRW")),
                    second = ReadWholeFile(LastSamplePath("CRW"));
  const std::string unclosed = first.substr(0, kSector);
  std::string image = unclosed + std::string(kSector, '\0');
  const uint64_t firstAt = image.size();
  image += first + std::string(kSector - first.size() % kSector, '\0') + unclosed;
  const uint64_t secondAt = image.size();
  image += second + std::string(kSector - second.size() % kSector, '\0') + unclosed;
  image += std::string(4 * kSector, '\0');
  const std::string path = MakeTempFolder() + "/heads.img";
  WriteFile(path, image);
  const std::set<Find> expected = {{firstAt, first.size(), "CRW"},
                                   {secondAt, second.size(), "CRW"}};
  for (const char* mask : {"11111", "111111"}) {
    SCOPED_TRACE(mask);
    const std::set<Find> found =
        AsFinds(RunScanner("-v -o 0 -x " + std::string(mask) + " -e disk", path).found);
    EXPECT_TRUE(found == expected) << Difference(found, expected);
  }
}

// A ZIP's local records chained through every sector: each head's walk
// would follow the chain to the end of the disk. The walk from the first
// notes for the heads it passes where their walks break and what each
// keeps, so the scan stays linear.
TEST(MennickStorm, ZipRecordsChainedThroughEverySectorAreWalkedOnce) {
  const std::string name = "a.txt", data(kSector - 30 - name.size(), 'x');
  const auto size = static_cast<uint32_t>(data.size());
  const std::string head = "PK\x03\x04" + le16(10) + le16(0) + le16(0) + le32(0) + le32(0) +
                           le32(size) + le32(size) + le16(static_cast<uint16_t>(name.size())) +
                           le16(0) + name + data;
  ASSERT_EQ(head.size(), kSector);
  ExpectLinear(head);
}
