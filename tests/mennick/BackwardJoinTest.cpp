// A picture in two pieces whose second piece lies before its first on the
// disk, as FAT and NTFS place a file's later runs where space was freed
// before it: write mode joins it by the decoding of its scan, looking back
// from its head once no join lies ahead, and writes it whole; the bytes
// between the pieces are scanned as ever, restart markers or none. A
// picture whose rest lies nowhere comes out cut and named so. Scan mode
// names contiguous bytes only.
#include "AllocationUnit.h"
#include "JpegPictures.h"
#include "MemoryDevice.h"
#include "PassedStretch.h"
#include "Source.h"
#include "parsers/ParserList.h"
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

// A picture whose rest lies far before its head, as NTFS left a photo of its
// forensics sample: the head's piece runs up to the end of the disk (the
// picture holds more bytes than the disk has past its head), and the rest
// lies more than 8 MiB back, past files found. The files keep to a 4 KiB
// grid, as a file system's clusters do; the search back keeps to it. A
// long rest is passed through on the way back to its start: each step back
// through it decodes one step's bytes, not the rest of it again.
TEST(MennickBackwardJoin, ARestFarBeforeAHeadThatRunsToTheDisksEndIsJoined) {
  constexpr uint64_t kCluster = 4096;
  auto clusters = [](const std::string& bytes, uint32_t seed) {
    return bytes + RandomBytes((kCluster - bytes.size() % kCluster) % kCluster, seed);
  };
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG"));
  const std::string longRest = makePicture({"long rest", {{2, 2}, {1, 1}, {1, 1}}, 2048, 1024, 0}, 9);
  const std::string png = ReadWholeFile(SamplePath("PNG")), otherPng = ReadWholeFile(LastSamplePath("PNG"));
  ASSERT_NE(png.size() / kCluster % 2, otherPng.size() / kCluster % 2)
      << "one of them an odd number of clusters long: the files' grid is 4 KiB, no coarser";
  // files found past the rest: more than 8 MiB of them
  std::string files;
  size_t filesFound = 0;
  for (; files.size() <= (8u << 20); ++filesFound) files += clusters(png, 62);
  // the end of a volume past its last cluster: zeros and a copy of its boot sector
  const std::string diskEnd = std::string(kCluster - 512, '\0') + RandomBytes(512, 63);
  const struct {
    std::string name;
    const std::string& picture;
    std::string between;  // between the rest and the head
    size_t pngsBetween;
    std::string after;  // past the head, up to the disk's end
  } cases[] = {
      {"the head runs up to the disk's end", jpeg, RandomBytes(1 << 20, 64), 0, diskEnd},
      {"the rest more than 8 MiB back", jpeg, files, filesFound, RandomBytes(64 * 1024, 65)},
      {"both, as on the NTFS sample, with a long rest", longRest, files, filesFound, diskEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t split = c.picture.size() / 2 / kCluster * kCluster;
    std::string image;
    std::multiset<std::string> expected = {"JPEG:" + c.picture};
    for (int i = 0; i < 8; ++i) {  // files found before the rest tell the grid
      const std::string& file = i % 2 ? png : otherPng;
      image += clusters(file, 66 + i);
      expected.insert("PNG:" + file);
    }
    image += RandomBytes(kCluster, 75) + clusters(c.picture.substr(split), 61) + c.between +
             c.picture.substr(0, split) + c.after;
    for (size_t i = 0; i < c.pngsBetween; ++i) expected.insert("PNG:" + png);
    const std::string out = RecoverFromImage(image);
    const std::multiset<std::string> written = WrittenFiles(out);
    EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
    for (const std::string& name : WrittenNames(out))
      EXPECT_EQ(name.find(" (cut)"), std::string::npos) << name;
  }
}

// The search back from a head walks through its own rest before it reaches
// the rest's start: the tries from each sector further back decode up to
// where the tries before them began and end there, so that the search's
// work grows with the rest's length, not with its square.
TEST(MennickBackwardJoin, ASearchBackThroughALongRestGrowsWithItsLength) {
  auto searched = [](uint16_t width, uint16_t height) {
    const std::string picture = makePicture({"long rest", {{2, 2}, {1, 1}, {1, 1}}, width, height, 0}, 9);
    const uint64_t split = picture.size() / 2 / kSector * kSector;
    const std::string image = RandomBytes(64 * 1024, 81) + sectors(picture.substr(split), 82) +
                              picture.substr(0, split) + RandomBytes(64 * 1024, 83);
    const uint64_t headAt = image.size() - 64 * 1024 - split;
    MemoryDevice device(image);
    mennick::Source source(device, 1 << 20);
    mennick::PassedStretch passed;
    passed.addRange(0, image.size());
    source.setPassed(&passed);
    mennick::Gap gap;
    const mennick::Found found =
        mennick::CarveJpegAcrossGap(source, headAt, image.size() - headAt, gap);
    EXPECT_EQ(found.length, picture.size());
    EXPECT_TRUE(gap.behind);
    return std::make_pair(picture.size(), gap.searched);
  };
  const auto [smallSize, smallWork] = searched(1024, 512);
  const auto [largeSize, largeWork] = searched(2048, 1024);
  ASSERT_GT(largeSize, 3 * smallSize);
  EXPECT_LT(largeWork * smallSize, 2 * largeSize * smallWork)
      << smallWork << " bytes searched for " << smallSize << ", " << largeWork << " for " << largeSize;
}

// In a volume's free space, range by range: the rest is looked for before
// the head in the free ranges scanned so far, never in the live data
// between them (a picture whose scan breaks with its rest there comes out
// as the part of its head surely its own, cut). A picture whose rest lies
// nowhere there runs off its range and comes out cut, named so, where no
// later range goes on with it.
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
    std::string written;          // what comes out of the picture ("": a part of its head)
    bool cut;
  } cases[] = {
      {"the rest in the head's range",
       {{data, false}, {rest + sectors(png, 53) + head + after, true}}, jpeg, false},
      {"the rest in an earlier range",
       {{data + rest, true}, {after, false}, {sectors(png, 53) + head + after, true}}, jpeg,
       false},
      {"the rest in the live data between ranges",
       {{data, true}, {rest, false}, {sectors(png, 53) + head + after, true}}, "", true},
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
    std::multiset<std::string> written = WrittenFiles(out), expected = {"PNG:" + png};
    if (!c.written.empty()) {
      expected.insert("JPEG:" + c.written);
    } else {  // a part of its head: taken from what was written
      const auto part = std::find_if(written.begin(), written.end(), [](const std::string& f) {
        return f.starts_with("JPEG:");
      });
      ASSERT_NE(part, written.end()) << "no part of the head written";
      EXPECT_TRUE(head.starts_with(part->substr(5))) << "not a part of the head";
      EXPECT_GT(part->size(), 5u + 512);
      written.erase(part);
    }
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
  // where the bytes held that hold a place begin: the search back goes on below them
  for (const auto& [at, heldFrom] : std::vector<std::pair<uint64_t, uint64_t>>{
           {5000, 4096}, {6143, 5632}, {6144, 6144}, {8704, 8704}, {17000, 16384}})
    EXPECT_EQ(passed.heldFrom(at), heldFrom) << "at " << at;
}

// The grid a search back keeps to: that of the checked files found, once
// eight of them agree on one of 1 KiB or more; the sectors before that, and
// where the files lie off the sectors (a byte-by-byte scan's finds).
TEST(MennickBackwardJoin, TheSearchKeepsToTheGridOfTheFilesFound) {
  const struct {
    std::string name;
    std::vector<uint64_t> starts;
    uint64_t origin, unit;
  } cases[] = {
      {"none", {}, 0, 512},
      {"seven on 4 KiB", {4096, 12288, 20480, 36864, 40960, 49152, 53248}, 0, 512},
      {"eight on 4 KiB", {4096, 12288, 20480, 36864, 40960, 49152, 53248, 65536}, 0, 4096},
      {"eight on 4 KiB from 1 KiB", {1024, 9216, 5120, 13312, 17408, 21504, 25600, 29696}, 1024,
       4096},
      {"one of them off the grid", {4096, 12288, 20480, 36864, 40960, 49152, 53248, 66048}, 0,
       512},
      {"off the sectors", {100, 4196, 8292, 12388, 16484, 20580, 24676, 28873}, 0, 512},
      {"coarser than 64 KiB", {0, 131072, 262144, 393216, 524288, 655360, 786432, 917504}, 0,
       65536},
  };
  for (const auto& c : cases) {
    mennick::AllocationUnit unit;
    for (uint64_t start : c.starts) unit.note(start);
    const mennick::Grid grid = unit.grid();
    EXPECT_EQ(grid.origin, c.origin) << c.name;
    EXPECT_EQ(grid.unit, c.unit) << c.name;
  }
}
