// Write mode across free ranges: a file fragmented around live data lies at
// the end of one range and goes on at the start of the next; the ranges come
// one option line each, in ascending order, as the quick-recovery window
// sends them. The file is followed into the next range and written whole;
// one whose last range never comes is written as it stands when the run
// ends. Scan mode names contiguous bytes only and joins nothing.
#include "MemoryDevice.h"
#include "Samples.h"
#include "ScanRun.h"
#include "Source.h"
#include "parsers/Crc32.h"
#include "parsers/GapSearch.h"
#include "parsers/OggCrc.h"
#include "parsers/ParserList.h"
#include "parsers/ScanDataEnds.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

using namespace mennick_test;

namespace {

constexpr uint64_t kFragmentCluster = 4096;

uint64_t roundUp(uint64_t n) {
  return (n + kFragmentCluster - 1) / kFragmentCluster * kFragmentCluster;
}

// An image of free ranges with live data between them; `pieces` are laid
// out so that each file's pieces end one range and begin the next.
struct FragmentedImage {
  std::string bytes = RandomBytes(64 * 1024, 61);
  FreeRanges ranges;  // start, length

  // Appends a free range holding `before`, then the first `firstPart` bytes
  // of `file` at its end; the rest goes at the start of the next range.
  void beginRange(const std::string& before) {
    ranges.push_back({bytes.size(), 0});
    bytes += before;
  }
  void endRangeWith(const std::string& head) {
    bytes += head;
    ranges.back().second = bytes.size() - ranges.back().first;
    bytes += RandomBytes(3 * kFragmentCluster,
                         static_cast<uint32_t>(bytes.size()));  // live data between the ranges
  }
  void finish(const std::string& tail) {
    bytes += tail;
    ranges.back().second = bytes.size() - ranges.back().first;
    bytes += RandomBytes(kFragmentCluster, 62);
  }
  std::multiset<std::string> recover() const { return WrittenFromImage(bytes, ranges); }
};

// The first `clusters` whole clusters of a file, and the rest padded to a cluster.
std::string headOf(const std::string& file, uint64_t clusters) {
  return file.substr(0, clusters * kFragmentCluster);
}
std::string tailOf(const std::string& file, uint64_t clusters) {
  std::string tail = file.substr(clusters * kFragmentCluster);
  return tail + RandomBytes(roundUp(tail.size()) - tail.size(), 63);
}

}  // namespace

TEST(MennickFragments, AFileThatRunsOffARangeIsFollowedIntoTheNextAndWrittenWhole) {
  const std::string jpeg = SampleLongerThan("JPEG", 2 * kFragmentCluster);
  const std::string docx = SampleLongerThan("DOCX", kFragmentCluster);
  const std::string wav = SampleLongerThan("WAV", 3 * kFragmentCluster);
  const std::string pdf = ReadWholeFile(SamplePath("PDF"));
  ASSERT_FALSE(jpeg.empty() || docx.empty() || wav.empty()) << "samples too small to split";
  FragmentedImage image;
  image.beginRange(RandomBytes(2 * kFragmentCluster, 64));
  image.endRangeWith(headOf(jpeg, 1));
  image.beginRange(tailOf(jpeg, 1) + RandomBytes(kFragmentCluster, 65));
  image.endRangeWith(headOf(docx, 1));
  // the WAV runs over three ranges: its middle fills one range whole
  image.beginRange(tailOf(docx, 1));
  image.endRangeWith(headOf(wav, 1));
  image.beginRange(wav.substr(kFragmentCluster, 2 * kFragmentCluster));
  image.endRangeWith("");
  image.beginRange(tailOf(wav, 3) + pdf);
  image.finish("");
  const std::multiset<std::string> written = image.recover(),
                                   expected = {"JPEG:" + jpeg, "DOCX:" + docx, "WAV:" + wav,
                                               "PDF:" + pdf};
  EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);

  const std::string path = MakeTempFolder() + "/fragmented.img";
  WriteFile(path, image.bytes);
  std::vector<std::string> scanLines;
  for (const auto& [start, length] : image.ranges)
    scanLines.push_back("-v -o " + std::to_string(start) + " -l " + std::to_string(length) +
                        " -x 11111 -e disk");
  // a length field names contiguous bytes (the WAV's runs on over the live
  // data); structures that are checked stop where their bytes do, an
  // archive after its last whole member (the DOCX's first piece)
  std::set<std::string> formats;
  for (const FoundLine& line : RunScannerLines(scanLines, path).found) formats.insert(line.format);
  EXPECT_EQ(formats, (std::set<std::string>{"DOCX", "WAV", "PDF"})) << "scan mode joins no ranges";
}

TEST(MennickFragments, AFileWhoseLastRangeNeverComesIsWrittenAsItStands) {
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG"));
  ASSERT_GT(jpeg.size(), 3 * kFragmentCluster);
  FragmentedImage image;
  image.beginRange(RandomBytes(kFragmentCluster, 66));
  image.endRangeWith(headOf(jpeg, 1));
  image.beginRange(jpeg.substr(kFragmentCluster, 2 * kFragmentCluster));
  image.finish("");
  const std::multiset<std::string> written = image.recover(),
                                   expected = {"JPEG:" + jpeg.substr(0, 3 * kFragmentCluster)};
  EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
}

namespace {

// A sector boundary of the file that falls inside the data of its largest
// ZIP member, so that a split there cuts the member in two.
uint64_t boundaryInsideAMember(const std::string& zip) {
  auto le = [&](size_t at, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(zip[at + i]);
    return v;
  };
  uint64_t best = 0, bestSize = 0;
  for (size_t at = 0; zip.compare(at, 4, "PK\x03\x04") == 0;) {
    const uint64_t data = at + 30 + le(at + 26, 2) + le(at + 28, 2), size = le(at + 18, 4);
    const uint64_t boundary = (data + size - 1) / 512 * 512;
    if (size > bestSize && boundary > data) best = boundary, bestSize = size;
    at = data + size;
  }
  return best;
}

// Sector boundaries of a ZIP that fall inside the data of two members: the
// first such boundary, and the last one inside a later member (0, 0 when
// the archive has no two such members).
std::pair<uint64_t, uint64_t> boundariesInsideTwoMembers(const std::string& zip) {
  auto le = [&](size_t at, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(zip[at + i]);
    return v;
  };
  std::vector<uint64_t> firstInEach, lastInEach;
  for (size_t at = 0; zip.compare(at, 4, "PK\x03\x04") == 0;) {
    const uint64_t data = at + 30 + le(at + 26, 2) + le(at + 28, 2), size = le(at + 18, 4);
    const uint64_t first = data / 512 * 512 + 512, last = (data + size - 1) / 512 * 512;
    if (first <= last) firstInEach.push_back(first), lastInEach.push_back(last);
    at = data + size;
  }
  if (firstInEach.size() < 2) return {0, 0};
  return {firstInEach.front(), lastInEach.back()};
}

// `png` with a text chunk put before its first IDAT so long that its second
// IDAT begins on a sector boundary: a split there falls between chunks.
std::string pngWithAlignedChunk(const std::string& png) {
  auto be = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(png[at + i]);
    return v;
  };
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  size_t firstIdat = 8;
  while (png.compare(firstIdat + 4, 4, "IDAT") != 0) firstIdat += 12 + be(firstIdat);
  const size_t secondIdat = firstIdat + 12 + be(firstIdat);
  const size_t text = 512 * 2 - (secondIdat + 12 + 6) % 512;  // data after "Note" and its zero
  const std::string body = "tEXtNote" + std::string(1, '\0') + std::string(text + 1, 'n');
  const std::string chunk =
      be32(static_cast<uint32_t>(body.size() - 4)) + body +
      be32(mennick::Crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
  return png.substr(0, firstIdat) + chunk + png.substr(firstIdat);
}

// The second IDAT's offset in a PNG.
uint64_t secondIdatOf(const std::string& png) {
  size_t first = png.find("IDAT") - 4;
  return png.find("IDAT", first + 8) - 4;
}

// Where each page of an Ogg file begins, and its end.
std::vector<uint64_t> oggPageStarts(const std::string& ogg) {
  std::vector<uint64_t> starts;
  for (uint64_t at = 0; at + 27 <= ogg.size();) {
    starts.push_back(at);
    const uint64_t table = at + 27;
    const auto segments = static_cast<uint8_t>(ogg[at + 26]);
    at = table + segments;
    for (int i = 0; i < segments; ++i) at += static_cast<uint8_t>(ogg[table + i]);
  }
  starts.push_back(ogg.size());
  return starts;
}

// The first sector boundary of an Ogg file inside its last page, past that
// page's header: a split there cuts the page that ends every stream.
uint64_t boundaryInsideLastPage(const std::string& ogg) {
  const std::vector<uint64_t> starts = oggPageStarts(ogg);
  const uint64_t last = starts[starts.size() - 2];
  const uint64_t boundary = (last + 27 + static_cast<uint8_t>(ogg[last + 26]) + 511) / 512 * 512;
  return boundary < ogg.size() ? boundary : 0;
}

// An Ogg file of one stream whose second page begins at `secondPageAt`,
// with pages of `bodies` bytes after it: a sector boundary then falls where
// the layout puts it, in the header of a page or anywhere else.
std::string oggWithPages(uint64_t secondPageAt, const std::vector<size_t>& bodies) {
  std::string file;
  auto addPage = [&](size_t body, uint8_t flags) {
    const size_t segments = body / 255 + 1;
    std::string page = std::string("OggS\0", 5) + static_cast<char>(flags) + std::string(8, '\0') +
                       std::string("\x07\0\0\0", 4) + std::string(8, '\0') +
                       static_cast<char>(segments);
    for (size_t i = 0; i + 1 < segments; ++i) page += '\xFF';
    page += static_cast<char>(body % 255);
    page += RandomBytes(body, static_cast<uint32_t>(file.size() + 90));
    const uint32_t crc =
        mennick::OggPageCrc(reinterpret_cast<const uint8_t*>(page.data()), page.size());
    for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<char>(crc >> (8 * i));
    file += page;
  };
  const size_t firstSegments = (secondPageAt - 27) / 256 + 1;
  addPage(secondPageAt - 27 - firstSegments, 2);  // the page that begins the stream
  for (size_t i = 0; i < bodies.size(); ++i) addPage(bodies[i], i + 1 == bodies.size() ? 4 : 0);
  return file;
}

// The sector boundary just before the header of a chunk in the middle of
// an AVI's movie list, where no other boundary lies past the chunk before's
// header: a split there cuts that chunk's data, at the only place that
// could be its end.
uint64_t boundaryBeforeAChunk(const std::string& avi) {
  auto le32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(avi[at + i]);
    return v;
  };
  std::vector<uint64_t> headers;
  const uint64_t movie = avi.find("movi"), movieEnd = movie + le32(movie - 4);
  for (uint64_t at = movie + 4; at < movieEnd; at += 8 + (le32(at + 4) + 1) / 2 * 2)
    headers.push_back(at);
  for (size_t i = headers.size() / 2; i < headers.size(); ++i)
    if (headers[i] / 512 * 512 > headers[i - 1] + 8) return headers[i] / 512 * 512;
  return 0;
}

}  // namespace

// A file split in two with another deleted file between the pieces: the
// whole free range is one run, and the format's own check tells which gap
// is right (a ZIP member's CRC-32, a JPEG scan's Huffman codes and MCU
// count, a PNG chunk's CRC-32). A JPEG in the gap decodes with the split
// picture's tables too, so most wrong gaps run through its data until the
// picture's MCU count ends; an AVI's chunk headers, which chain to the
// end of its RIFF). A spoilt copy of the second piece in the gap
// (one byte changed in the split chunk's part) looks right past the split
// chunk and must be passed over for the true piece after it. An Ogg's page
// walk keeps its first piece's whole pages, which scan mode names (and a
// ZIP's walk its first piece's whole members); its first piece may end
// inside a page's header.
TEST(MennickFragments, AFileSplitAroundAnotherFileIsJoinedByItsFormatsCheck) {
  const std::string docx = ReadWholeFile(SamplePath("DOCX")),
                    jpeg = ReadWholeFile(SamplePath("JPEG"));
  const std::string png = ReadWholeFile(SamplePath("PNG")),
                    otherJpeg = ReadWholeFile(LastSamplePath("JPEG"));
  const std::string otherPng = ReadWholeFile(LastSamplePath("PNG")),
                    alignedPng = pngWithAlignedChunk(png);
  const std::string ogg = ReadWholeFile(SamplePath("OGG")),
                    otherOgg = ReadWholeFile(LastSamplePath("OGG"));
  const std::string opus = ReadWholeFile(SamplePath("OPUS")),
                    avi = SampleLongerThan("AVI", 4 * 512);
  ASSERT_NE(jpeg, otherJpeg);
  ASSERT_NE(png, otherPng);
  const uint64_t jpegSplit = jpeg.size() / 2 / 512 * 512;  // inside the scan, past the Exif block
  const uint64_t pngSplit = png.size() / 2 / 512 * 512;    // inside an IDAT
  ASSERT_EQ(secondIdatOf(alignedPng) % 512, 0u);
  std::string spoilt = png.substr(pngSplit);
  spoilt[100] = static_cast<char>(spoilt[100] ^ 1);
  spoilt = RandomBytes(1024, 74) + spoilt;
  const uint64_t oggSplit = ogg.size() / 2 / 512 * 512;  // inside a page of sound
  std::string spoiltOgg = ogg.substr(oggSplit);
  spoiltOgg[100] = static_cast<char>(spoiltOgg[100] ^ 1);
  spoiltOgg = RandomBytes(1024, 75) + spoiltOgg;
  const struct {
    std::string format, file;
    uint64_t split;
    std::string between, betweenFormat;  // betweenFormat "": nothing to find there
    bool scanFindsFirstPiece = false;
  } cases[] = {
      {"DOCX", docx, boundaryInsideAMember(docx), png, "PNG", true},
      {"JPEG", jpeg, jpegSplit, png, "PNG"},
      {"JPEG", jpeg, jpegSplit, otherJpeg, "JPEG"},
      {"PNG", png, pngSplit, otherPng, "PNG"},
      {"PNG", png, pngSplit, jpeg, "JPEG"},
      {"PNG", png, pngSplit, spoilt, ""},
      {"PNG", alignedPng, secondIdatOf(alignedPng), otherPng, "PNG"},
      {"PNG", png, 1024, otherJpeg, "JPEG"},  // inside its first IDAT
      {"OGG", ogg, oggSplit, RandomBytes(3000, 76), "", true},
      {"OGG", ogg, oggSplit, png, "PNG", true},
      {"OGG", ogg, oggSplit, spoiltOgg, "", true},
      {"OGG", ogg, boundaryInsideLastPage(ogg), jpeg, "JPEG", true},
      // the first piece ends between two pages, inside a page's fixed header, or
      // inside its segment table
      {"OGG", oggWithPages(1024, {3000, 2000, 700}), 1024, otherJpeg, "JPEG", true},
      {"OGG", oggWithPages(1000, {3000, 2000, 700}), 1024, jpeg, "JPEG", true},
      {"OGG", oggWithPages(990, {3000, 2000, 700}), 1024, png, "PNG", true},
      {"OPUS", opus, 4096, otherOgg, "OGG", true},  // another Ogg's pages in the gap
      // an AVI's walk keeps its first piece's whole chunks
      {"AVI", avi, boundaryBeforeAChunk(avi), jpeg, "JPEG", true},
      {"AVI", avi, boundaryBeforeAChunk(avi), png, "PNG", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format + " split at " + std::to_string(c.split) + " around a " +
                 (c.betweenFormat.empty() ? "data with nothing to find" : c.betweenFormat));
    ASSERT_GT(c.split, 0u);
    std::string image = RandomBytes(65536, 67) + c.file.substr(0, c.split) + c.between;
    image +=
        RandomBytes(512 - image.size() % 512, 68) + c.file.substr(c.split) + RandomBytes(65536, 69);
    const std::string path = MakeTempFolder() + "/split.img";
    WriteFile(path, image);
    const std::string out = MakeTempFolder();
    RunResult run = RunScanner("-1 -o 0 -x 11111 -e disk -p " + out + "//", path);
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
    std::multiset<std::string> written = WrittenFiles(out), expected = {c.format + ":" + c.file};
    if (!c.betweenFormat.empty()) expected.insert(c.betweenFormat + ":" + c.between);
    EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
    // scan mode names contiguous bytes only
    std::set<std::string> formats, expectedFormats;
    for (const FoundLine& line : RunScanner("-v -o 0 -x 11111 -e disk", path).found)
      formats.insert(line.format);
    if (!c.betweenFormat.empty()) expectedFormats.insert(c.betweenFormat);
    if (c.scanFindsFirstPiece) expectedFormats.insert(c.format);
    EXPECT_EQ(formats, expectedFormats);
  }
}

// An Ogg whose second piece is nowhere comes out as the whole pages of its
// first piece.
TEST(MennickFragments, AnOggCutShortComesOutAsItsWholePages) {
  const std::string ogg = ReadWholeFile(SamplePath("OGG"));
  const uint64_t split = ogg.size() / 2 / 512 * 512;
  const std::vector<uint64_t> starts = oggPageStarts(ogg);
  const uint64_t wholePages = *std::prev(std::upper_bound(starts.begin(), starts.end(), split));
  ASSERT_LT(wholePages, split) << "the split falls between pages";
  const std::string image = RandomBytes(65536, 81) + ogg.substr(0, split) + RandomBytes(65536, 82);
  const std::multiset<std::string> written = WrittenFromImage(image),
                                   expected = {"OGG:" + ogg.substr(0, wholePages)};
  EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
}

// A stray AAC frame header in the last sectors of a source, whose frame
// would run past its end, is no file cut by that end.
TEST(MennickFragments, AStrayFrameHeaderNearTheEndIsNoCutFile) {
  const std::string header("\xFF\xF1\x50\x83\xE8\x1F\xFC", 7);  // a frame of 8000 bytes
  const std::string image = RandomBytes(65536, 83) + header + RandomBytes(5632 - 7, 84);
  const std::multiset<std::string> written = WrittenFromImage(image);
  EXPECT_TRUE(written.empty()) << WrittenDifference(written, {});
}

// An archive in three pieces, other files in both gaps: each gap is found
// by the CRC-32 of the member it splits.
TEST(MennickFragments, AnArchiveInThreePiecesIsJoinedByTheCrcsOfTheMembersSplit) {
  const std::string jar = SampleLongerThan("JAR", 8000), png = ReadWholeFile(SamplePath("PNG"));
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG"));
  const auto [first, second] = boundariesInsideTwoMembers(jar);
  ASSERT_GT(second, first) << "no sample with two members a split can fall in";
  auto padded = [](std::string bytes, uint32_t seed) {
    return bytes + RandomBytes(roundUp(bytes.size()) - bytes.size(), seed);
  };
  const std::string image = RandomBytes(65536, 77) + jar.substr(0, first) + padded(png, 78) +
                            jar.substr(first, second - first) + padded(jpeg, 79) +
                            jar.substr(second) + RandomBytes(65536, 80);
  const std::multiset<std::string> written = WrittenFromImage(image),
                                   expected = {"JAR:" + jar, "PNG:" + png, "JPEG:" + jpeg};
  EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
}

// A file that runs off one free range goes on in the next only after other
// data at that range's start: the end of the first range is where its
// first piece ends. Zeros there decode as a JPEG scan for a long way, so
// the break its scan meets lies far past that end.
TEST(MennickFragments, AFileThatRunsOffARangeIsJoinedPastOtherDataAtTheNextRangesStart) {
  const std::string jpeg = SampleLongerThan("JPEG", 3 * kFragmentCluster);
  const std::string png = SampleLongerThan("PNG", 3 * kFragmentCluster);
  const std::string avi = SampleLongerThan("AVI", 3 * kFragmentCluster);
  const std::string zeros(5 * kFragmentCluster, '\0'), flac = ReadWholeFile(SamplePath("FLAC"));
  ASSERT_FALSE(jpeg.empty() || png.empty() || avi.empty()) << "samples too small to split";
  const struct {
    std::string format, file, startOfNext;
  } cases[] = {{"JPEG", jpeg, zeros},
               {"JPEG", jpeg, flac + zeros},
               {"PNG", png, zeros + flac},
               {"AVI", avi, flac}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format + " after " + std::to_string(c.startOfNext.size()) + " bytes");
    FragmentedImage image;
    image.beginRange(RandomBytes(2 * kFragmentCluster, 75));
    image.endRangeWith(headOf(c.file, 2));
    image.beginRange(c.startOfNext +
                     RandomBytes(roundUp(c.startOfNext.size()) - c.startOfNext.size(), 76) +
                     tailOf(c.file, 2));
    image.finish("");
    const std::multiset<std::string> written = image.recover();
    EXPECT_EQ(written.count(c.format + ":" + c.file), 1u) << WrittenDifference(written, {});
  }
}

// An Ogg whose walk runs off a free range holds its whole pages so far; it
// is followed into the next range all the same, straight on or past other
// data at that range's start, and written whole.
TEST(MennickFragments, AnOggThatRunsOffARangeIsFollowedIntoTheNext) {
  const std::string ogg = SampleLongerThan("OGG", 3 * kFragmentCluster);
  ASSERT_FALSE(ogg.empty()) << "no sample long enough to split";
  for (const std::string& startOfNext : {std::string(), std::string(2 * kFragmentCluster, '\0')}) {
    SCOPED_TRACE("the rest after " + std::to_string(startOfNext.size()) + " bytes");
    FragmentedImage image;
    image.beginRange(RandomBytes(2 * kFragmentCluster, 77));
    image.endRangeWith(headOf(ogg, 2));
    image.beginRange(startOfNext + tailOf(ogg, 2));
    image.finish("");
    const std::multiset<std::string> written = image.recover();
    EXPECT_EQ(written.count("OGG:" + ogg), 1u) << WrittenDifference(written, {});
  }
}

namespace {

struct Search {
  mennick::Found found;
  mennick::Gap gap;
};

// The gap search for the picture at offset 65536 of `image`, where the
// source's ranges were put together at `joints`.
Search searchGap(const std::string& image, std::vector<uint64_t> joints = {}) {
  MemoryDevice device(image);
  mennick::Source source(device, 1 << 20);
  source.setJoints(std::move(joints));
  Search search;
  search.found = mennick::CarveJpegAcrossGap(source, 65536, image.size() - 65536, search.gap);
  return search;
}

// The first half of `jpeg` (a sector boundary inside its scan) at 65536,
// then `between`, then the rest from the next sector boundary on.
std::string splitAround(const std::string& jpeg, const std::string& between, uint64_t split,
                        const std::string& rest) {
  std::string image = RandomBytes(65536, 71) + jpeg.substr(0, split) + between;
  return image + RandomBytes(512 - image.size() % 512, 72) + rest + RandomBytes(65536, 73);
}

}  // namespace

// The work of the search for a picture split around other data is bounded:
// it reads at most its budget of bytes over all its tries, then ends as a
// search that found no join (the picture is not joined; the data in the gap
// is scanned as ever). A join within reach is found well inside the budget.
TEST(MennickFragments, AGapSearchJoinsWellInsideItsBudget) {
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG")),
                    other = ReadWholeFile(LastSamplePath("JPEG"));
  const uint64_t split = jpeg.size() / 2 / 512 * 512;
  const Search search = searchGap(splitAround(jpeg, other, split, jpeg.substr(split)));
  EXPECT_EQ(search.found.length, jpeg.size());
  EXPECT_GT(search.gap.length, 0u);
  EXPECT_GT(search.gap.searched, 0u);
  EXPECT_LT(search.gap.searched * 10, search.gap.budget);
}

TEST(MennickFragments, AGapSearchThatWouldRunLongStopsAtItsBudget) {
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG")),
                    other = ReadWholeFile(LastSamplePath("JPEG"));
  const uint64_t split = jpeg.size() / 2 / 512 * 512;
  // copies of the rest without its end marker: tries decode far into them,
  // and none can end the scan
  std::string between;
  while (between.size() < (8u << 20)) between += other + jpeg.substr(split, jpeg.size() - split - 2);
  const Search search = searchGap(splitAround(jpeg, between, split, ""));
  EXPECT_EQ(search.found.length, 0u);
  EXPECT_GE(search.gap.searched, search.gap.budget);  // it would have gone on
  // but stopped within an MCU, read ahead at most one piece of 256 KiB
  EXPECT_LT(search.gap.searched, search.gap.budget + 256 * 1024);
}

// A first piece that ends where two free ranges were put together is tried
// there with every gap length before the other ends it may have: a picture
// that ran off one range is joined at a fraction of the work. So is one
// whose data another file's header follows at a sector boundary: its data
// tells that end.
TEST(MennickFragments, AGapSearchTriesTheEndWhereRangesMeetFirst) {
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG")),
                    other = ReadWholeFile(LastSamplePath("JPEG"));
  const uint64_t split = jpeg.size() / 2 / 512 * 512;
  std::string between;
  while (between.size() < 64 * 1024) between += other;
  // (a sector of other data first: the picture's data breaks inside it, where nothing tells)
  const std::string image =
      splitAround(jpeg, RandomBytes(512, 70) + between, split, jpeg.substr(split));
  const Search anywhere = searchGap(image), atTheJoint = searchGap(image, {65536 + split});
  EXPECT_EQ(anywhere.found.length, jpeg.size());
  EXPECT_EQ(atTheJoint.found.length, jpeg.size());
  EXPECT_EQ(atTheJoint.gap.at, 65536 + split);
  EXPECT_LT(atTheJoint.gap.searched * 4, anywhere.gap.searched);
  const Search told = searchGap(splitAround(jpeg, between, split, jpeg.substr(split)));
  EXPECT_EQ(told.found.length, jpeg.size());
  EXPECT_EQ(told.gap.at, 65536 + split);
  EXPECT_LT(told.gap.searched * 4, anywhere.gap.searched);
}

// Data whose every sector holds markers that end a scan's data within a few
// bytes (as other files' headers and most binary data do) leaves no room for
// the rest of a picture: the search rules such second pieces out without
// decoding them, and still finds the right one past a megabyte of them.
TEST(MennickFragments, AGapSearchDecodesNoSecondPieceTooShortForTheRestOfTheScan) {
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG"));
  const uint64_t split = jpeg.size() / 2 / 512 * 512;
  std::string between = RandomBytes(1 << 20, 74);
  for (size_t at = 0; at + 1 < between.size(); at += 64) between.replace(at, 2, "\xFF\xFE");
  const struct {
    std::string rest;
    uint64_t length;
  } cases[] = {{"", 0}, {jpeg.substr(split), jpeg.size()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length ? "joined" : "no second piece");
    const Search search = searchGap(splitAround(jpeg, between, split, c.rest));
    EXPECT_EQ(search.found.length, c.length);
    // (what is read is the look through the data past the gap for where
    // each second piece's data ends, once, the right second piece, and the
    // tries whose second piece lies in the picture's own first piece, each
    // a little ahead of its decoding; without the rule, the search's whole
    // budget of 16 MiB)
    EXPECT_LT(search.gap.searched, 3 * between.size());
  }
}

// The split searches for the files of one region of the source read at
// most half what the run has read of it, plus a fixed allowance; a format
// whose searches found nothing eight times in a row in a region searches no
// more there, while other formats still do. What one region's searches
// spent or missed leaves every other region its own.
TEST(MennickFragments, SplitSearchesStayWithinTheirRegionsBudget) {
  using mennick::SplitBudget;
  constexpr uint64_t kRegion = SplitBudget::kRegionBytes;
  SplitBudget budget;
  EXPECT_EQ(budget.left(0), SplitBudget::kAllowance);
  budget.addRead(kRegion - (1 << 20), kRegion + (3 << 20));  // 1 MiB of the first region, 3 of the next
  EXPECT_EQ(budget.left(0), SplitBudget::kAllowance + (512 << 10));
  budget.spend(4096, SplitBudget::kAllowance);
  EXPECT_EQ(budget.left(kRegion - 1), 512u << 10);
  budget.spend(kRegion - 1, 1 << 20);
  EXPECT_EQ(budget.left(0), 0u) << "the first region's budget is spent";
  EXPECT_EQ(budget.left(kRegion), SplitBudget::kAllowance + (3u << 19)) << "the next keeps its own";
  EXPECT_EQ(budget.left(5 * kRegion), SplitBudget::kAllowance) << "as does one not read yet";
  EXPECT_EQ(SplitBudget(false).left(0), 0u) << "searches turned off";

  SplitBudget misses;
  mennick::Gap gap;
  gap.searched = 1;
  for (int miss = 0; miss < SplitBudget::kMissesInARow - 1; ++miss)
    misses.searched(mennick::CarveJpegAcrossGap, 0, gap, false);
  misses.searched(mennick::CarveJpegAcrossGap, 0, gap, true);  // a join starts the count again
  for (int miss = 0; miss < SplitBudget::kMissesInARow; ++miss) {
    EXPECT_TRUE(misses.allows(mennick::CarveJpegAcrossGap, 4096));
    misses.searched(mennick::CarveJpegAcrossGap, 4096, gap, false);
  }
  EXPECT_FALSE(misses.allows(mennick::CarveJpegAcrossGap, kRegion - 1));
  EXPECT_TRUE(misses.allows(mennick::CarvePngAcrossGap, 0));
  EXPECT_TRUE(misses.allows(mennick::CarveJpegAcrossGap, kRegion)) << "the next region searches";
}

// Where the source reads faster than searches decode, bytes are no bound
// on their time: searches start only while they have taken at most a
// fifth of the processor time of the rest of the scanner, and a little more.
TEST(MennickFragments, SplitSearchesStartOnlyWhileTheyTookNoMoreThanTheirShareOfTime) {
  using mennick::SplitBudget;
  SplitBudget budget;
  budget.addRead(0, 1ull << 40);  // no bound in bytes
  volatile uint64_t work = 0;
  auto busy = [&] {  // a few milliseconds of processor time
    for (int i = 0; i < 2000000; ++i) work = work + i;
  };
  int searches = 0;
  for (; budget.left(0) && searches < 1000; ++searches) {
    const SplitBudget::Timed search(budget);
    busy();
  }
  EXPECT_EQ(budget.left(0), 0u) << "searches went on for " << searches;
  // the scan goes on without searching: they may start again
  for (int scanned = 0; !budget.left(0) && scanned < 1000; ++scanned) busy();
  EXPECT_GT(budget.left(0), 0u);
}

// A file whose structure never closes (a PDF with no end mark) is written
// up to where the next file found begins, not to the end of the source.
TEST(MennickFragments, AFileThatNeverClosesEndsWhereTheNextFileFoundBegins) {
  const std::string pdf = ReadWholeFile(SamplePath("PDF")), png = ReadWholeFile(SamplePath("PNG"));
  const std::string head = pdf.substr(0, pdf.find("startxref"));  // no end mark follows
  const std::string cutPdf = head + RandomBytes(4096 - head.size() % 4096, 86);
  const std::string image = RandomBytes(65536, 85) + cutPdf + png + RandomBytes(1 << 20, 87);
  const std::multiset<std::string> written = WrittenFromImage(image),
                                   expected = {"PDF:" + cutPdf, "PNG:" + png};
  EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
}

// The data of a picture's second piece cannot run through a sector that is
// no Huffman-coded data (text, zeros): a search rules out second pieces
// that would need to, as it does those that meet a marker too early. A
// sector that holds the picture's end marker ends at the marker, whatever
// fills the sector after it. Where the picture's tables code a flat stretch
// as zeros, a sector of zeros may be its data; text never is.
TEST(MennickFragments, ScanDataEndsAtTextZerosOrAMarker) {
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG"));
  const std::string data = jpeg.substr(jpeg.size() / 2 / 512 * 512, 1024);  // inside the scan
  const std::string text = "<html><body>\n" + std::string(512 - 13, 'x');
  const struct {
    std::string name, bytes;
    uint64_t end;
    bool zerosAreData = false;
  } cases[] = {
      {"scan data", data + data, 2048},
      {"text after scan data", data + text + data, 1024},
      {"zeros after scan data", data + std::string(512, '\0') + data, 1024},
      {"the end marker", data + "\xFF\xD9" + std::string(510, '\0') + data, 1024},
      {"zeros of flat blocks", data + std::string(512, '\0') + data, 2560, true},
      {"text where zeros are flat blocks", data + text + data, 1024, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.bytes.size() % 512, 0u);
    MemoryDevice device(c.bytes);
    mennick::Source source(device, 1 << 20);
    mennick::ScanDataEnds ends(source, c.zerosAreData);
    EXPECT_EQ(ends.firstEnd(0, c.bytes.size()), std::min<uint64_t>(c.end, c.bytes.size()));
  }
}

// A bitmap whose header's length runs past the end of its free range is
// followed into the next range like any other file that runs off one, and
// written whole; where no range holds its rest (the ranges, or the device,
// end first) it is written as it stands, cut, never dropped.
TEST(MennickFragments, ABitmapWhoseLengthRunsPastItsRangeIsFollowedOrWrittenCut) {
  const std::string bmp = SampleLongerThan("BMP", 3 * kFragmentCluster);
  ASSERT_FALSE(bmp.empty()) << "no sample to split";
  {
    SCOPED_TRACE("its rest in the next range");
    FragmentedImage image;
    image.beginRange(RandomBytes(2 * kFragmentCluster, 67));
    image.endRangeWith(headOf(bmp, 1));
    image.beginRange(tailOf(bmp, 1));
    image.finish(RandomBytes(2 * kFragmentCluster, 68));
    const std::multiset<std::string> written = image.recover(), expected = {"BMP:" + bmp};
    EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
  }
  {
    SCOPED_TRACE("no range after its own");
    FragmentedImage image;
    image.beginRange(RandomBytes(2 * kFragmentCluster, 69));
    image.endRangeWith(headOf(bmp, 2));
    const std::string out = RecoverFromImage(image.bytes, image.ranges);
    const std::multiset<std::string> written = WrittenFiles(out),
                                     expected = {"BMP:" + headOf(bmp, 2)};
    EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
    for (const std::string& name : WrittenNames(out))
      EXPECT_NE(name.find(" (cut)"), std::string::npos) << name;
  }
  {
    SCOPED_TRACE("the device ends first");
    const std::string image = RandomBytes(4 * kFragmentCluster, 70) + headOf(bmp, 2);
    const std::multiset<std::string> written = WrittenFromImage(image),
                                     expected = {"BMP:" + headOf(bmp, 2)};
    EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
  }
}
