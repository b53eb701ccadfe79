// A picture in two pieces whose second piece lies before its first on the
// disk, as FAT and NTFS place a file's later runs where space was freed
// before it: write mode joins it by the decoding of its scan, looking back
// from its head once no join lies ahead, and writes it whole; the bytes
// between the pieces are scanned as ever, restart markers or none. A
// picture whose rest lies nowhere comes out cut and named so. Scan mode
// names contiguous bytes only.
#include "JpegPictures.h"
#include "PassedStretch.h"
#include "Samples.h"
#include "ScanRun.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

using namespace mennick_test;

namespace {

constexpr uint64_t kSector = 512;
// What a run has read before the picture: its split searches may read half
// as much, and they read a few MiB to join it.
constexpr size_t kBefore = 4 << 20;

// `bytes` and random slack up to the next sector.
std::string sectors(const std::string& bytes, uint32_t seed) {
  return bytes + RandomBytes((kSector - bytes.size() % kSector) % kSector, seed);
}

struct SplitPicture {
  std::string name;
  std::string picture;
  std::string between;        // what lies between its rest and its head
  std::string betweenFormat;  // what the scan finds there ("": nothing)
};

}  // namespace

TEST(MennickBackwardJoin, APictureWhoseRestLiesBeforeItsHeadIsJoined) {
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG")),
                    png = ReadWholeFile(SamplePath("PNG"));
  const std::string other = ReadWholeFile(LastSamplePath("JPEG"));
  ASSERT_NE(jpeg, other);
  std::vector<SplitPicture> placings = {
      {"other data between", jpeg, RandomBytes(16 * kSector, 42), ""},
      {"zeros between", jpeg, std::string(64 * kSector, '\0'), ""},
      {"another picture between", jpeg, other, "JPEG"},
      {"a PNG between", jpeg, png, "PNG"},
      {"the rest right before the head", jpeg, "", ""},
  };
  const std::string restarts =
      makePicture({"restart markers", {{2, 2}, {1, 1}, {1, 1}}, 320, 240, 4}, 7);
  placings.push_back({"restart markers, other data between", restarts, RandomBytes(8 * kSector, 47), ""});
  placings.push_back({"restart markers, another picture between", restarts, other, "JPEG"});
  for (const SplitPicture& l : placings) {
    SCOPED_TRACE(l.name);
    const uint64_t split = l.picture.size() / 2 / kSector * kSector;  // inside the scan
    const std::string head = l.picture.substr(0, split);
    const std::string rest = sectors(l.picture.substr(split), 41);
    const std::string image = RandomBytes(kBefore, 45) + rest + sectors(l.between, 43) + head +
                              RandomBytes(64 * 1024, 46);
    const std::string out = RecoverFromImage(image);
    std::multiset<std::string> expected = {"JPEG:" + l.picture};
    if (!l.betweenFormat.empty()) expected.insert(l.betweenFormat + ":" + l.between);
    const std::multiset<std::string> written = WrittenFiles(out);
    EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
    for (const std::string& name : WrittenNames(out))
      EXPECT_EQ(name.find(" (cut)"), std::string::npos) << name;

    const std::string path = MakeTempFolder() + "/reversed.img";
    WriteFile(path, image);
    std::set<std::string> formats, expectedFormats;
    for (const FoundLine& line : RunScanner("-v -o 0 -x 11111 -e disk", path).found)
      formats.insert(line.format);
    if (!l.betweenFormat.empty()) expectedFormats.insert(l.betweenFormat);
    EXPECT_EQ(formats, expectedFormats) << "scan mode joins nothing";
  }
}

// In a volume's free space, range by range: the rest is looked for before
// the head in the free ranges scanned so far, never in the live data
// between them (a picture whose scan breaks there is no file). A picture
// whose rest lies nowhere there runs off its range and comes out cut,
// named so, where no later range goes on with it.
TEST(MennickBackwardJoin, InFreeSpaceTheRestIsTakenFromFreeRangesOnly) {
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG")),
                    png = ReadWholeFile(SamplePath("PNG"));
  const uint64_t split = jpeg.size() / 2 / kSector * kSector;
  const std::string head = jpeg.substr(0, split), rest = sectors(jpeg.substr(split), 51);
  const std::string data = RandomBytes(kBefore, 52), after = RandomBytes(64 * 1024, 54);
  struct Stretch {
    std::string bytes;
    bool free;
  };
  const struct {
    std::string name;
    std::vector<Stretch> volume;  // the live data past its end is added
    std::string written;          // what comes out of the picture ("": nothing)
    bool cut;
  } cases[] = {
      {"the rest in the head's range",
       {{data, false}, {rest + sectors(png, 53) + head + after, true}}, jpeg, false},
      {"the rest in an earlier range",
       {{data + rest, true}, {after, false}, {sectors(png, 53) + head + after, true}}, jpeg,
       false},
      {"the rest in the live data between ranges",
       {{data, true}, {rest, false}, {sectors(png, 53) + head + after, true}}, "", false},
      {"the rest nowhere", {{data, true}, {after, false}, {sectors(png, 53) + head, true}}, head,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string image;
    FreeRanges ranges;
    for (const Stretch& stretch : c.volume) {
      if (stretch.free) ranges.push_back({image.size(), stretch.bytes.size()});
      image += stretch.bytes;
    }
    image += RandomBytes(64 * 1024, 55);  // live data
    const std::string out = RecoverFromImage(image, ranges);
    std::multiset<std::string> expected = {"PNG:" + png};
    if (!c.written.empty()) expected.insert("JPEG:" + c.written);
    const std::multiset<std::string> written = WrittenFiles(out);
    EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
    size_t cutNames = 0;
    for (const std::string& name : WrittenNames(out))
      cutNames += name.starts_with("JPEG/") && name.find(" (cut)") != std::string::npos;
    EXPECT_EQ(cutNames, c.cut ? 1u : 0u);
  }
}

// What a piece before a file may take of what the runs over a source's
// ranges have passed: from where the first range began, up to the first
// bytes a file found there holds (files found out of order, overlapping and
// touching, are kept merged) or the live data before the next range.
TEST(MennickBackwardJoin, APieceBeforeTheFileTakesNoBytesAFileFoundHolds) {
  mennick::PassedStretch passed;
  EXPECT_EQ(passed.freeFrom(0, 4096), 0u) << "no range scanned";
  passed.addRange(1024, 16384);
  passed.addRange(20480, 65536);  // live data before it
  for (const mennick::Range& held : {mennick::Range{8192, 512}, mennick::Range{4096, 1024},
                                     mennick::Range{4608, 1024}, mennick::Range{5632, 512},
                                     mennick::Range{24576, 0}})
    passed.take(held);
  const struct {
    uint64_t at, before, free;
  } cases[] = {
      {512, 4096, 0},       // before the first range
      {1024, 4096, 3072},   // up to `before`
      {1024, 65536, 3072},  // up to the first file held
      {4096, 65536, 0},     // in a file held
      {5120, 65536, 0},     // in the overlap of two
      {5632, 65536, 0},     // in one that touches them
      {6144, 65536, 2048},  // between files
      {8704, 65536, 7680},  // up to the live data
      {16384, 65536, 0},    // in it
      {20480, 65536, 45056},  // in the next range: a file with no bytes holds none
      {9000, 9000, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(passed.freeFrom(c.at, c.before), c.free) << "at " << c.at << " before " << c.before;
}
