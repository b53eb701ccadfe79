// Files fragmented around files the scan recovers, as a deleted file lies
// around the files written while it was on the volume: write mode leaves
// the recovered files' clusters out and writes the file whole. A bitmap, a
// database and a sound have nothing to check their bytes by (the sound not
// even where its family's movies have a check for pieces): they run on past
// a checked file in their span where no file of its own begins. A picture
// in three pieces, each gap a whole checked file, is joined by its own
// check, and so is a document its walk took whole unchecked. The bitmap,
// the database and the document are written at once as found (a Stop keeps
// them), and written again in their pieces once the scan has passed them;
// over free ranges, one run each, as long as their pieces reach.
#include "Samples.h"
#include "ScanRun.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <fstream>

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
  // a sound of a family whose other files have a check for pieces
  const std::string wav = SampleLongerThan("WAV", 4 * kCluster);
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG")),
                    png = ReadWholeFile(SamplePath("PNG"));
  ASSERT_FALSE(bmp.empty() || sqlite.empty() || wav.empty()) << "samples too small to split";
  // a picture first, an odd number of clusters before the rest: the
  // allocation unit shows in the distances between the files found
  std::string image = RandomBytes(16 * kCluster, 91) + clusters(png, 92);
  image += RandomBytes(3 * kCluster, 93);
  const struct {
    std::string format, file, between;
  } split[] = {{"BMP", bmp, jpeg}, {"SQLite", sqlite, jpeg}, {"WAV", wav, jpeg}};
  for (const auto& s : split) {
    const uint64_t at = 2 * kCluster;
    image += s.file.substr(0, at) + clusters(s.between, 94) + clusters(s.file.substr(at), 95);
    image += RandomBytes(5 * kCluster, 96);
  }
  image += RandomBytes(1 << 20, 97);
  const std::string out = RecoverFromImage(image);
  const std::multiset<std::string> written = WrittenFiles(out),
                                   expected = {"BMP:" + bmp,   "SQLite:" + sqlite, "WAV:" + wav,
                                               "JPEG:" + jpeg, "JPEG:" + jpeg,     "JPEG:" + jpeg,
                                               "PNG:" + png};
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

namespace {

// A stretch of an image: free space, or live data between free ranges.
struct Stretch {
  std::string bytes;
  bool live = false;
};

// The image of `stretches` (1 MiB of live data after them) and its free ranges.
std::pair<std::string, FreeRanges> freeSpaceImage(const std::vector<Stretch>& stretches) {
  std::string image;
  FreeRanges ranges;
  bool inRange = false;
  for (const Stretch& stretch : stretches) {
    if (!stretch.live && !inRange) ranges.push_back({image.size(), 0});
    inRange = !stretch.live;
    image += stretch.bytes;
    if (inRange) ranges.back().second = image.size() - ranges.back().first;
  }
  return {image + RandomBytes(1 << 20, 170), ranges};
}

Stretch live(uint64_t clustersOfIt, uint32_t seed) {
  return {RandomBytes(clustersOfIt * kCluster, seed), true};
}

// Recovers from `stretches`, range by range (or from the whole image), and
// expects the files written to be those and whole, under their own names.
void expectWrittenWhole(const std::vector<Stretch>& stretches,
                        const std::multiset<std::string>& expected, bool wholeImage = false) {
  const auto [image, ranges] = freeSpaceImage(stretches);
  const std::string out = RecoverFromImage(image, wholeImage ? FreeRanges{} : ranges);
  const std::multiset<std::string> written = WrittenFiles(out);
  EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
  for (const std::string& name : WrittenNames(out))
    EXPECT_EQ(name.find(" (cut)"), std::string::npos) << name;
}

}  // namespace

// In free space, range by range, a database or a bitmap whose pieces lie
// around a deleted picture and the live data between two ranges: closed
// from the ranges joined or found whole as it lies, it comes out without the
// picture (the database page count times page size, every page its own).
// The bitmap's header length runs past the range that holds its first piece
// and the picture, so its rest is taken from the next range.
TEST(MennickAroundRecovered,
     ADatabaseOrABitmapOverFreeRangesIsWrittenWithoutTheRecoveredFileBetweenItsPieces) {
  const std::string sqlite = SampleLongerThan("SQLite", 12 * kCluster),
                    bmp = SampleLongerThan("BMP", 12 * kCluster);
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG")),
                    png = ReadWholeFile(SamplePath("PNG"));
  ASSERT_FALSE(sqlite.empty() || bmp.empty()) << "no database or bitmap sample of 12 clusters";
  const uint64_t pages = (uint8_t(sqlite[28]) << 24) | (uint8_t(sqlite[29]) << 16) |
                         (uint8_t(sqlite[30]) << 8) | uint8_t(sqlite[31]);
  const uint64_t pageSize = (uint8_t(sqlite[16]) << 8) | uint8_t(sqlite[17]);
  ASSERT_EQ(pages * pageSize, sqlite.size());
  // clusters `from` to `to` of `file`, to its end where `to` is 0
  auto part = [](const std::string& file, uint64_t from, uint64_t to) -> Stretch {
    return {file.substr(from * kCluster, to == 0 ? std::string::npos : (to - from) * kCluster)};
  };
  // a picture first, the other an odd number of clusters after it: the
  // allocation unit shows in the distance between them
  const Stretch lead{clusters(png, 171) + RandomBytes(kCluster, 172)}, picture{clusters(jpeg, 173)},
      tail{RandomBytes(8 * kCluster, 174)};
  const struct {
    std::string name, format;
    const std::string& file;
    std::vector<Stretch> stretches;
  } cases[] = {
      {"runs off its range, the picture at the next range's start",
       "SQLite",
       sqlite,
       {live(16, 175), lead, part(sqlite, 0, 2), live(6, 176), picture, part(sqlite, 2, 0), tail}},
      {"runs off its range, the picture inside its next piece",
       "SQLite",
       sqlite,
       {live(16, 177), lead, part(sqlite, 0, 2), live(3, 178), part(sqlite, 2, 5), picture,
        part(sqlite, 5, 0), tail}},
      {"whole in its range as it lies, its rest past live data",
       "SQLite",
       sqlite,
       {live(16, 179), lead, part(sqlite, 0, 2), picture, part(sqlite, 2, 6), live(4, 180),
        part(sqlite, 6, 0), tail}},
      {"the picture after its first piece, its rest in the next range",
       "BMP",
       bmp,
       {live(16, 189), lead, part(bmp, 0, 2), picture, live(4, 190), part(bmp, 2, 0), tail}},
      {"the picture between its first pieces, its rest in the next range",
       "BMP",
       bmp,
       {live(16, 191), lead, part(bmp, 0, 2), picture, part(bmp, 2, 4), live(4, 192),
        part(bmp, 4, 0), tail}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectWrittenWhole(c.stretches, {c.format + ":" + c.file, "JPEG:" + jpeg, "PNG:" + png});
  }
}

// A document whose cross reference does not tell where its first piece
// ends (the split lies in a stream nothing checks) is written whole once
// the picture between its pieces is recovered: its own check holds over
// its pieces without it, in one range and over free ranges.
TEST(MennickAroundRecovered, ADocumentAroundARecoveredPictureIsWrittenWithoutIt) {
  const std::string pdf = ReadWholeFile(LastSamplePath("PDF"));
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG")),
                    png = ReadWholeFile(SamplePath("PNG"));
  ASSERT_GT(pdf.size(), 2 * kCluster) << "no document sample of two clusters";
  // the pictures an odd number of clusters apart, as above
  const Stretch lead{clusters(png, 181) + RandomBytes(2 * kCluster, 182)},
      picture{clusters(jpeg, 183)}, first{pdf.substr(0, kCluster)},
      rest{clusters(pdf.substr(kCluster), 184)}, tail{RandomBytes(8 * kCluster, 185)};
  const struct {
    std::string name;
    std::vector<Stretch> stretches;
    bool wholeImage;
  } cases[] = {
      {"one range", {live(16, 186), lead, first, picture, rest, tail}, false},
      {"the whole image", {live(16, 186), lead, first, picture, rest, tail}, true},
      {"runs off its range, the picture at the next range's start",
       {live(16, 187), lead, first, live(4, 188), picture, rest, tail},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectWrittenWhole(c.stretches, {"PDF:" + pdf, "JPEG:" + jpeg, "PNG:" + png}, c.wholeImage);
  }
}

namespace {

// A deleted file of the gap volume: its name, format, where it begins, its bytes.
struct VolumeFile {
  std::string name, format;
  uint64_t start;
  std::string bytes;
};

std::vector<VolumeFile> gapVolumeFiles() {
  std::ifstream listing(GapVolume() + "/files.tsv");
  std::vector<VolumeFile> files;
  for (VolumeFile f; listing >> f.name >> f.format >> f.start;) {
    f.bytes = ReadWholeFile(GapVolume() + "/files/" + f.name);
    files.push_back(f);
  }
  return files;
}

FreeRanges gapVolumeFreeRanges() {
  std::ifstream listing(GapVolume() + "/free.tsv");
  FreeRanges ranges;
  for (uint64_t start, length; listing >> start >> length;) ranges.push_back({start, length});
  return ranges;
}

}  // namespace

// Real files on a FAT32 volume of 4 KiB clusters, each deleted file in two
// pieces around another deleted file (or around a cluster of a live file),
// as files written, deleted and written again lie: every file comes out
// exact, the outer file without the inner one's bytes and the inner one
// too, written over the whole volume and range by range over its free
// space; and a scan that lists lists each inner file as it lies. A walk
// that breaks at the start of a recovered file goes on past it where the
// format places its parts (a TIFF's strips and directory, a library's
// sections) or finds its place again (a program stream's packs, by their
// clock: a stream that just stops before a picture is not joined to
// another stream after it).

TEST(MennickAroundRecovered, RealFilesSplitAroundOtherFilesComeOutExact) {
  const std::vector<VolumeFile> files = gapVolumeFiles();
  const FreeRanges free = gapVolumeFreeRanges();
  ASSERT_FALSE(files.empty() || free.empty()) << "no gap volume";
  const std::string image = ReadWholeFile(GapVolume() + "/volume.img");
  auto named = [&](const std::string& name) {
    for (const VolumeFile& file : files)
      if (file.name == name) return file;
    ADD_FAILURE() << "no file " << name << " on the gap volume";
    return VolumeFile{};
  };
  const struct {
    std::string shape, outer, inner;
  } shapes[] = {
      {"a database around a whole database", "SQLite-2.sqlite", "SQLite-3.sqlite"},
      {"a movie around a picture", "AVI-4.avi", "GIF-5.gif"},
      {"a photograph around a web page", "JPEG-6.jpg", "HTML-7.html"},
      {"a database around a program", "SQLite-8.sqlite", "EXE-9.exe"},
      {"a TIFF photograph around a picture", "TIFF-10.tif", "PNG-11.png"},
      {"a shared library around a picture", "ELF-12.so", "GIF-13.gif"},
      {"a phone's movie around a photograph", "MP4-14.mp4", "JPEG-15.jpg"},
      {"a program stream around a picture", "MPG-16.mpg", "PNG-17.png"},
      {"a stream that stops, a picture, another stream: not one", "MPG-18.mpg", "MPG-20.mpg"},
      {"a movie around a live file's cluster, the free ranges' last", "MP4-21.mp4", ""},
  };
  std::multiset<std::string> all;
  for (const VolumeFile& file : files) all.insert(file.format + ":" + file.bytes);
  for (const bool wholeImage : {true, false}) {
    SCOPED_TRACE(wholeImage ? "written from the whole volume" : "written range by range");
    const std::string out = RecoverFromImage(image, wholeImage ? FreeRanges{} : free);
    const std::multiset<std::string> written = WrittenFiles(out);
    for (const auto& shape : shapes) {
      SCOPED_TRACE(shape.shape);
      for (const std::string& name : {shape.outer, shape.inner}) {
        if (name.empty()) continue;
        const VolumeFile file = named(name);
        EXPECT_EQ(written.count(file.format + ":" + file.bytes), 1u) << name << " not exact";
      }
    }
    EXPECT_TRUE(written == all) << WrittenDifference(written, all);
  }
  const std::string path = MakeTempFolder() + "/volume.img";
  WriteFile(path, image);
  const std::set<Find> listed = AsFinds(RunScanner("-v -o 0 -x 11111 -e disk", path).found);
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.shape + ", listed");
    if (shape.inner.empty()) continue;
    const VolumeFile inner = named(shape.inner);
    EXPECT_EQ(listed.count({inner.start, inner.bytes.size(), inner.format}), 1u) << inner.name;
  }
}
