// Files fragmented around files the scan recovers, as a deleted file lies
// around the files written while it was on the volume: write mode leaves
// the recovered files' clusters out and writes the file whole. A bitmap and
// a database have nothing to check their bytes by: they run on past a
// checked file in their span where no file of its own begins. A picture in
// three pieces, each gap a whole checked file, is joined by its own check.
// The bitmap and the database are written at once as found (a Stop keeps
// them), and written again in their pieces once the scan has passed them.
#include "Samples.h"
#include "ScanRun.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

using namespace mennick_test;

namespace {

constexpr uint64_t kCluster = 4096;

// `bytes` and random slack up to the next cluster.
std::string clusters(const std::string& bytes, uint32_t seed) {
  return bytes + RandomBytes((kCluster - bytes.size() % kCluster) % kCluster, seed);
}

}  // namespace

TEST(MennickAroundRecovered, ABitmapAndADatabaseSplitAroundAPictureAreJoined) {
  const std::string bmp = SampleLongerThan("BMP", 4 * kCluster);
  const std::string sqlite = SampleLongerThan("SQLite", 4 * kCluster);
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG")),
                    png = ReadWholeFile(SamplePath("PNG"));
  ASSERT_FALSE(bmp.empty() || sqlite.empty()) << "samples too small to split";
  // a picture first, an odd number of clusters before the rest: the
  // allocation unit shows in the distances between the files found
  std::string image = RandomBytes(16 * kCluster, 91) + clusters(png, 92);
  image += RandomBytes(3 * kCluster, 93);
  const struct {
    std::string format, file, between;
  } split[] = {{"BMP", bmp, jpeg}, {"SQLite", sqlite, jpeg}};
  for (const auto& s : split) {
    const uint64_t at = 2 * kCluster;
    image += s.file.substr(0, at) + clusters(s.between, 94) + clusters(s.file.substr(at), 95);
    image += RandomBytes(5 * kCluster, 96);
  }
  image += RandomBytes(1 << 20, 97);
  const std::string out = RecoverFromImage(image);
  const std::multiset<std::string> written = WrittenFiles(out),
                                   expected = {"BMP:" + bmp, "SQLite:" + sqlite, "JPEG:" + jpeg,
                                               "JPEG:" + jpeg, "PNG:" + png};
  EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
  // written as found, then again in their pieces: whole, under their own names
  for (const std::string& name : WrittenNames(out))
    EXPECT_EQ(name.find(" (cut)"), std::string::npos) << name;
}

TEST(MennickAroundRecovered, APictureInThreePiecesAroundTwoRecoveredFilesIsJoined) {
  const std::string jpeg = SampleLongerThan("JPEG", 4 * kCluster);
  const std::string png = ReadWholeFile(SamplePath("PNG")), gif = ReadWholeFile(SamplePath("GIF"));
  ASSERT_FALSE(jpeg.empty()) << "no sample to split in three";
  const uint64_t first = kCluster, second = 3 * kCluster;  // inside its scan
  // a picture an even number of clusters before: the first gap's lies an
  // odd number from it, and the allocation unit shows
  std::string image = RandomBytes(16 * kCluster, 98) + clusters(png, 103);
  image += RandomBytes((image.size() / kCluster % 2) * kCluster, 104);
  image += jpeg.substr(0, first) + clusters(png, 99);
  image += jpeg.substr(first, second - first) + clusters(gif, 100);
  image += clusters(jpeg.substr(second), 101) + RandomBytes(1 << 20, 102);
  const std::multiset<std::string> written = WrittenFromImage(image),
                                   expected = {"JPEG:" + jpeg, "PNG:" + png, "PNG:" + png,
                                               "GIF:" + gif};
  EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
}

// In free space, range by range: the picture runs off its range (live data
// follows), and its rest lies in the next range past a recovered file, its
// third piece past another.
TEST(MennickAroundRecovered, APictureIsJoinedAcrossFreeRangesPastLiveDataAndRecoveredFiles) {
  const std::string jpeg = SampleLongerThan("JPEG", 4 * kCluster);
  const std::string png = ReadWholeFile(SamplePath("PNG")), gif = ReadWholeFile(SamplePath("GIF"));
  ASSERT_FALSE(jpeg.empty()) << "no sample to split in three";
  const uint64_t first = kCluster, second = 3 * kCluster;
  FreeRanges ranges;
  std::string image = RandomBytes(16 * kCluster, 105);
  ranges.push_back({image.size(), 0});
  image += clusters(gif, 106) + RandomBytes(kCluster, 107) + jpeg.substr(0, first);
  ranges.back().second = image.size() - ranges.back().first;
  image += RandomBytes(5 * kCluster, 108);  // live data
  ranges.push_back({image.size(), 0});
  image += clusters(png, 109) + jpeg.substr(first, second - first) + clusters(gif, 110);
  image += clusters(jpeg.substr(second), 111) + RandomBytes(8 * kCluster, 112);
  ranges.back().second = image.size() - ranges.back().first;
  image += RandomBytes(1 << 20, 113);
  const std::multiset<std::string> written = WrittenFromImage(image, ranges),
                                   expected = {"JPEG:" + jpeg, "PNG:" + png, "GIF:" + gif,
                                               "GIF:" + gif};
  EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
}

// In free space, a picture in ten pieces over five free ranges, a deleted
// file the scan recovers before each piece: it is walked again as the files
// within what its last walk read are found, and at the end of each range
// its last walk ran to the end of, not at every file found, and is joined
// past all of them.
TEST(MennickAroundRecovered, APictureInTenPiecesOverFiveFreeRangesIsJoined) {
  const std::string jpeg = SampleLongerThan("JPEG", 9 * kCluster);
  const std::string gif = ReadWholeFile(SamplePath("GIF")), png = ReadWholeFile(SamplePath("PNG"));
  ASSERT_FALSE(jpeg.empty()) << "no sample to split in ten";
  const size_t pieces = 10, piece = jpeg.size() / pieces / kCluster * kCluster;
  FreeRanges ranges;
  std::string image = RandomBytes(16 * kCluster, 131);
  std::multiset<std::string> expected = {"JPEG:" + jpeg, "PNG:" + png};
  ranges.push_back({image.size(), 0});
  image += clusters(png, 132) + RandomBytes(kCluster, 133);
  for (size_t i = 0; i < pieces; ++i) {
    if (i % 2 == 0 && i) {  // live data, then the next range
      ranges.back().second = image.size() - ranges.back().first;
      image += RandomBytes(3 * kCluster, 134 + static_cast<uint32_t>(i));
      ranges.push_back({image.size(), 0});
    }
    if (i) {
      image += clusters(gif, 150 + static_cast<uint32_t>(i));
      expected.insert("GIF:" + gif);
    }
    image += i + 1 < pieces ? jpeg.substr(i * piece, piece) : clusters(jpeg.substr(i * piece), 161);
  }
  image += RandomBytes(8 * kCluster, 162);
  ranges.back().second = image.size() - ranges.back().first;
  image += RandomBytes(1 << 20, 163);
  const std::multiset<std::string> written = WrittenFromImage(image, ranges);
  EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
}
