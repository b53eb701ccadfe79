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
#include "EbmlElements.h"
#include "MennickProcess.h"
#include "Samples.h"
#include "RiffChunks.h"
#include "ScanRun.h"
#include "SessionInProcess.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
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

// The image `imageOf` makes of 1 MiB and of 4 MiB: the larger takes at
// most six times as long. A ratio over the bound is measured up to twice
// more, each size at its best: even processor time grows on a busy
// machine, whose other programs share the caches.
void ExpectLinearIn(const std::function<std::string(size_t bytes)>& imageOf) {
  const std::string smallImage = imageOf(kSmall), largeImage = imageOf(kLarge);
  double small = HUGE_VAL, large = HUGE_VAL;
  for (int tries = 0; tries < 3 && !(large / small <= kMostRatio); ++tries) {
    small = std::min(small, std::max(secondsToScan(smallImage), kFloorSeconds));
    large = std::min(large, std::max(secondsToScan(largeImage), kFloorSeconds));
  }
  ::testing::Test::RecordProperty("seconds1MiB", std::to_string(small));
  ::testing::Test::RecordProperty("seconds4MiB", std::to_string(large));
  EXPECT_LE(large / small, kMostRatio) << small << " s for 1 MiB, " << large << " s for 4 MiB";
}

// `head` (a sector) at every sector, as ExpectLinearIn says.
void ExpectLinear(const std::string& head) {
  ExpectLinearIn([&](size_t bytes) { return headAtEverySector(head, bytes); });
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

// Heads at every sector of the first half of a disk, each leading by one
// long record into the same chain of tiny records that fills the second
// half: an AVI's movie list (of padding chunks), a Matroska segment (of
// padding elements), a Matroska cluster (the same, as a cluster's
// children). Each head's walk would follow the whole chain; a walk that
// comes to a record an earlier one read right ends as that one did.
TEST(MennickStorm, ChainsEveryHeadLeadsIntoAreWalkedOnce) {
  // the head at `at` of an image of `bytes`, whose record at its end runs to the half
  using Head = std::function<std::string(uint64_t at, uint64_t bytes)>;
  const std::string matroska = EbmlHeader("matroska");
  const struct {
    std::string name, chainRecord;
    Head head;
  } cases[] = {
      {"an AVI's movie list", RiffChunk("JUNK", ""),
       [](uint64_t at, uint64_t bytes) {
         const uint64_t movie = at + 12 + AviHeaderList().size(), frame = movie + 12;
         return "RIFF" + le32(static_cast<uint32_t>(bytes - at - 8)) + "AVI " + AviHeaderList() +
                "LIST" + le32(static_cast<uint32_t>(bytes - movie - 8)) + "movi" + "00dc" +
                le32(static_cast<uint32_t>(bytes / 2 - frame - 8));
       }},
      {"a Matroska segment", "\xEC\x80",
       [&](uint64_t at, uint64_t bytes) {
         const uint64_t body = at + matroska.size() + 12;
         return matroska + SegmentHead(bytes - body) + EbmlElement("\xEC", bytes / 2 - body - 9);
       }},
      {"a Matroska cluster", "\xEC\x80",
       [&](uint64_t at, uint64_t bytes) {
         const uint64_t body = at + matroska.size() + 12, clusterBody = body + 12;
         return matroska + SegmentHead(bytes - body) +
                EbmlElement("\x1F\x43\xB6\x75", bytes - clusterBody) +
                EbmlElement("\xA3", bytes / 2 - clusterBody - 9);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectLinearIn([&](size_t bytes) {
      std::string image;
      image.reserve(bytes);
      for (uint64_t at = 0; at < bytes / 2; at += kSector) {
        const std::string head = c.head(at, bytes);
        image += head + std::string(kSector - head.size(), '\0');
      }
      while (image.size() < bytes) image += c.chainRecord;
      return image;
    });
  }
}
