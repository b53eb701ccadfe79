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
#include "IsoBoxes.h"
#include "MemoryDevice.h"
#include "MennickProcess.h"
#include "Samples.h"
#include "RiffChunks.h"
#include "ScanRun.h"
#include "SessionInProcess.h"
#include "Source.h"
#include "parsers/Crc32.h"
#include "parsers/ParserList.h"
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

namespace {

// Heads at every sector of the first half of a disk, each leading by one
// long record into the same chain of tiny records that fills the second
// half. Each head's walk would follow the whole chain; a walk that comes to
// a record an earlier one read right ends as that one did.
std::function<std::string(size_t bytes)> headsIntoOneChain(
    const std::string& chainRecord,
    const std::function<std::string(uint64_t at, uint64_t bytes)>& head) {
  return [=](size_t bytes) {
    std::string image;
    image.reserve(bytes);
    for (uint64_t at = 0; at < bytes / 2; at += kSector) {
      const std::string sector = head(at, bytes);
      image += sector + std::string(kSector - sector.size(), '\0');
    }
    while (image.size() < bytes) image += chainRecord;
    image.resize(bytes);
    return image;
  };
}

std::string tiffEntry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  return le16(tag) + le16(type) + le32(count) + le32(value);
}

// A little-endian TIFF whose one directory names `count` strips by an
// offset array and a length array of 32-bit values at the offsets given.
std::string tiffStrips(uint32_t count, uint32_t offsetsAt, uint32_t lengthsAt) {
  return "II*" + std::string(1, '\0') + le32(8) + le16(2) + tiffEntry(273, 4, count, offsetsAt) +
         tiffEntry(279, 4, count, lengthsAt) + le32(0);
}

std::string pngChunk(const std::string& type, uint32_t length, const std::string& data = "") {
  const std::string summed = type + data;
  return be32(length) + summed +
         (data.size() == length
              ? be32(mennick::Crc32(reinterpret_cast<const uint8_t*>(summed.data()), summed.size()))
              : "");
}

// An MPEG-1 layer III frame of 32 kbit/s at 48 kHz: 96 bytes.
const std::string kMp3Frame = "\xFF\xFB\x14\xC4" + std::string(92, '\0');

// An ASF object's head: its GUID and its size.
std::string asfObject(const std::string& guid, uint64_t size) {
  return guid + le32(static_cast<uint32_t>(size)) + le32(static_cast<uint32_t>(size >> 32));
}
const std::string kAsfHeader("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C",
                             16);
const std::string kAsfData("\x36\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
const std::string kAsfSimpleIndex(
    "\x90\x08\x00\x33\xB1\xE5\xCF\x11\x89\xF4\x00\xA0\xC9\x03\x49\xCB", 16);

// A WAV's format chunk: PCM, one channel of 8 kHz bytes.
const std::string kSoundFormat = le16(1) + le16(1) + le32(8000) + le32(8000) + le16(1) + le16(8);

// A WavPack block of 512 bytes that opens a stream and holds no samples:
// every one carries on the one before it.
const std::string kWavPackBlock = "wvpk" + le32(504) + le16(0x410) + std::string(2, '\0') +
                                  le32(0) + le32(0) + le32(0) + le32(0x800) + le32(0) +
                                  std::string(480, '\0');

// A GIF whose comment runs from its sector into the next: its sub-blocks,
// of 255 bytes and then `secondSize`, come to the next sector's 15th byte
// (its first sub-block's size) or, of 252 bytes, to the byte before
// its comment (the screen's last byte, 0: the comment's end).
std::string gifHead(char secondSize) {
  std::string head = "GIF89a" + std::string(7, '\0') + "\x21\xFE\xFF";
  head.resize(15 + 256, '\0');
  head += secondSize;
  head.resize(kSector, '\0');
  return head;
}

// An empty RealMedia content description chunk.
const std::string kRealMediaChunk = "CONT" + be32(10) + std::string(2, '\0');

// The bytes from `at` past a head of `headBytes` to the half of an image of `bytes`.
uint32_t toTheHalf(uint64_t at, uint64_t bytes, uint64_t headBytes) {
  return static_cast<uint32_t>(bytes / 2 - at - headBytes);
}

struct CrowdedDisk {
  std::string name;
  std::function<std::string(size_t bytes)> imageOf;
};

std::vector<CrowdedDisk> headsIntoOneChainDisks() {
  const std::string matroska = EbmlHeader("matroska");
  const std::string pngHead =
      "\x89PNG\r\n\x1A\n" +
      pngChunk("IHDR", 13, be32(1) + be32(1) + std::string("\x08\x00\x00\x00\x00", 5));
  const std::string movieHead =
      IsoBox("ftyp", "isom" + be32(0) + "isom") + IsoBox("moov", MovieHeader(0));
  return {
      {"AviMovieList",
       headsIntoOneChain(RiffChunk("JUNK", ""),
                         [](uint64_t at, uint64_t bytes) {
                           const uint64_t movie = at + 12 + AviHeaderList().size(),
                                          frame = movie + 12;
                           return "RIFF" + le32(static_cast<uint32_t>(bytes - at - 8)) + "AVI " +
                                  AviHeaderList() + "LIST" +
                                  le32(static_cast<uint32_t>(bytes - movie - 8)) + "movi" + "00dc" +
                                  le32(static_cast<uint32_t>(bytes / 2 - frame - 8));
                         })},
      {"MatroskaSegment", headsIntoOneChain("\xEC\x80",
                                            [=](uint64_t at, uint64_t bytes) {
                                              const uint64_t body = at + matroska.size() + 12;
                                              return matroska + SegmentHead(bytes - body) +
                                                     EbmlElement("\xEC", bytes / 2 - body - 9);
                                            })},
      {"MatroskaCluster",
       headsIntoOneChain("\xEC\x80",
                         [=](uint64_t at, uint64_t bytes) {
                           const uint64_t body = at + matroska.size() + 12, clusterBody = body + 12;
                           return matroska + SegmentHead(bytes - body) +
                                  EbmlElement("\x1F\x43\xB6\x75", bytes - clusterBody) +
                                  EbmlElement("\xA3", bytes / 2 - clusterBody - 9);
                         })},
      {"ZipLocalRecords",
       headsIntoOneChain("PK\x03\x04" + std::string(22, '\0') + le16(1) + le16(0) + "a",
                         [=](uint64_t at, uint64_t bytes) {
                           const uint32_t size = toTheHalf(at, bytes, 31);
                           return "PK\x03\x04" + std::string(10, '\0') + le32(0) + le32(size) +
                                  le32(size) + le16(1) + le16(0) + "a";
                         })},
      {"IsoMediaTopLevelBoxes",
       headsIntoOneChain(be32(8) + "free",
                         [=](uint64_t at, uint64_t bytes) {
                           return movieHead + be32(toTheHalf(at, bytes, movieHead.size())) + "free";
                         })},
      {"PngChunksPastATextChunk",
       headsIntoOneChain(pngChunk("tEXt", 0),
                         [=](uint64_t at, uint64_t bytes) {
                           return pngHead +
                                  pngChunk("tEXt", toTheHalf(at, bytes, pngHead.size() + 12));
                         })},
      {"PngChunksPastAnImageDataChunk",
       headsIntoOneChain(pngChunk("IDAT", 0),
                         [=](uint64_t at, uint64_t bytes) {
                           return pngHead +
                                  pngChunk("IDAT", toTheHalf(at, bytes, pngHead.size() + 12));
                         })},
      {"Mp3FramesPastAnId3v2Tag",
       headsIntoOneChain(kMp3Frame,
                         [=](uint64_t at, uint64_t bytes) {
                           const uint32_t size = toTheHalf(at, bytes, 10);
                           const char syncSafe[] = {char(size >> 21 & 0x7F),
                                                    char(size >> 14 & 0x7F), char(size >> 7 & 0x7F),
                                                    char(size & 0x7F)};
                           return "ID3\x03" + std::string(2, '\0') + std::string(syncSafe, 4);
                         })},
      {"Mp3FramesAlone", [](size_t bytes) { return headAtEverySector(kMp3Frame, bytes); }},
      // the strip offsets and lengths of every head: the same two arrays
      {"TiffStripArrays", headsIntoOneChain(std::string(4, '\0'),
                                            [=](uint64_t at, uint64_t bytes) {
                                              const auto count = static_cast<uint32_t>(bytes / 16);
                                              return tiffStrips(
                                                  count, toTheHalf(at, bytes, 0),
                                                  toTheHalf(at, bytes, 0) + 4 * count);
                                            })},
      {"AiffChunks", headsIntoOneChain("APPL" + be32(0),
                                       [=](uint64_t at, uint64_t bytes) {
                                         const std::string form =
                                             "FORM" + be32(static_cast<uint32_t>(bytes - at - 8)) +
                                             "AIFF" + "COMM" + be32(18) + std::string(18, '\1');
                                         return form + "SSND" +
                                                be32(toTheHalf(at, bytes, form.size() + 8));
                                       })},
      {"DjvuChunks", headsIntoOneChain("INCL" + be32(0),
                                       [=](uint64_t at, uint64_t bytes) {
                                         return "AT&TFORM" +
                                                be32(static_cast<uint32_t>(bytes - at - 12)) +
                                                "DJVU" + "INFO" + be32(toTheHalf(at, bytes, 24));
                                       })},
      {"IcnsIcons", headsIntoOneChain("ic07" + be32(8),
                                      [=](uint64_t at, uint64_t bytes) {
                                        return "icns" + be32(static_cast<uint32_t>(bytes - at)) +
                                               "ic08" + be32(toTheHalf(at, bytes, 8));
                                      })},
      {"CafChunks",
       headsIntoOneChain("free" + be64(0),
                         [=](uint64_t at, uint64_t bytes) {
                           const std::string head = std::string("caff\0\1\0\0desc", 12) + be64(32) +
                                                    std::string(32, '\1') + "data" + be64(4) +
                                                    std::string(4, '\0');
                           return head + "free" + be64(toTheHalf(at, bytes, head.size() + 12));
                         })},
      // audio data that runs on to the first sector of zeros
      {"CafAudioToZeros", headsIntoOneChain("\1",
                                            [](uint64_t, uint64_t) {
                                              return std::string("caff\0\1\0\0desc", 12) +
                                                     be64(32) + std::string(32, '\1') + "data" +
                                                     be64(UINT64_MAX) + std::string(4, '\0') +
                                                     std::string(64, '\1');
                                            })},
      {"AsfObjects", headsIntoOneChain(asfObject(kAsfSimpleIndex, 24),
                                       [=](uint64_t at, uint64_t bytes) {
                                         return asfObject(kAsfHeader, 30) + std::string(6, '\0') +
                                                asfObject(kAsfData, toTheHalf(at, bytes, 30));
                                       })},
      {"BlendBlocks", headsIntoOneChain("DATA" + std::string(16, '\0'),
                                        [=](uint64_t at, uint64_t bytes) {
                                          return "BLENDER_v279DATA" +
                                                 le32(toTheHalf(at, bytes, 12 + 20)) +
                                                 std::string(12, '\0');
                                        })},
      // every head's header object as long as half the disk
      {"AsfHeaderObjects",
       [](size_t bytes) {
         std::string head = asfObject(kAsfHeader, bytes / 2);
         head.resize(kSector, '\0');
         return headAtEverySector(head, bytes);
       }},
      {"WavChunks", headsIntoOneChain(RiffChunk("JUNK", ""),
                                      [=](uint64_t at, uint64_t bytes) {
                                        const std::string head =
                                            "RIFF" + le32(static_cast<uint32_t>(bytes - at - 8)) +
                                            "WAVE" + RiffChunk("fmt ", kSoundFormat);
                                        return head + "data" +
                                               le32(toTheHalf(at, bytes, head.size() + 8));
                                      })},
      {"WebpChunks", headsIntoOneChain(RiffChunk("XMP ", ""),
                                       [=](uint64_t at, uint64_t bytes) {
                                         const std::string head =
                                             "RIFF" + le32(static_cast<uint32_t>(bytes - at - 8)) +
                                             "WEBP" + RiffChunk("VP8X", std::string(10, '\0'));
                                         return head + "EXIF" +
                                                le32(toTheHalf(at, bytes, head.size() + 8));
                                       })},
      {"WavPackBlocks", [](size_t bytes) { return headAtEverySector(kWavPackBlock, bytes); }},
      {"Jp2Boxes", headsIntoOneChain(be32(8) + "free",
                                     [=](uint64_t at, uint64_t bytes) {
                                       const std::string head =
                                           be32(12) + "jP  \r\n\x87\n" + be32(20) + "ftypjp2 " +
                                           be32(0) + "jp2 " + be32(8) + "jp2h";
                                       return head + be32(toTheHalf(at, bytes, head.size())) +
                                              "free";
                                     })},
      // each head's first record runs to the next head's first record
      {"PcapRecords",
       [](size_t bytes) {
         std::string head = le32(0xA1B2C3D4) + le16(2) + le16(4) + std::string(8, '\0') +
                            le32(0) + le32(1) + le32(0) + le32(0) + le32(kSector - 16) +
                            le32(kSector - 16);
         head.resize(kSector, '\0');
         return headAtEverySector(head, bytes);
       }},
      // one chain of sub-blocks without end through every head's comment
      {"GifSubBlocks", [](size_t bytes) { return headAtEverySector(gifHead('\xFF'), bytes); }},
      // every head's comment ends where the next head's begins
      {"GifBlocks", [](size_t bytes) { return headAtEverySector(gifHead('\xFC'), bytes); }},
      // every head's one table is the second half, its checksum wrong
      {"SfntTables", headsIntoOneChain(std::string(4, '\0'),
                                       [=](uint64_t at, uint64_t bytes) {
                                         // one table: its search fields 16, 0, 0
                                         return be32(0x00010000) + be32(0x00010010) + be32(0) +
                                                "abcd" + be32(1) +
                                                be32(toTheHalf(at, bytes, 0)) +
                                                be32(static_cast<uint32_t>(bytes / 2));
                                       })},
      {"RealMediaChunks",
       headsIntoOneChain(kRealMediaChunk,
                         [=](uint64_t at, uint64_t bytes) {
                           const std::string head = ".RMF" + be32(18) + std::string(10, '\0') +
                                                    "PROP" + be32(10) + std::string(2, '\0');
                           return head + "CONT" + be32(toTheHalf(at, bytes, head.size())) +
                                  std::string(2, '\0');
                         })},
  };
}

void PrintTo(const CrowdedDisk& disk, std::ostream* out) { *out << disk.name; }

class HeadsIntoOneChain : public ::testing::TestWithParam<CrowdedDisk> {};

}  // namespace

TEST_P(HeadsIntoOneChain, FourTimesTheBytesTakeAtMostSixTimesAsLong) {
  ExpectLinearIn(GetParam().imageOf);
}

INSTANTIATE_TEST_SUITE_P(MennickStorm, HeadsIntoOneChain,
                         ::testing::ValuesIn(headsIntoOneChainDisks()),
                         [](const auto& info) { return info.param.name; });

// What a walk takes from a chain that an earlier walk read is what its own
// walk would find: each case parses a first head, whose walk reads the
// chain, then a second head whose walk comes to it, and compares the
// second's find with its find on a source that no walk has read. The
// second head's walk differs from the first's before the chain: frames of
// another kind lead into an MP3's run, a ZIP's entries before the chain
// name an office document only with those in it, a TIFF whose file may be
// shorter names the same strips, a WAV's samples come with no format chunk
// before them, a capture's records are older than its first.
TEST(MennickStorm, AWalkThatTakesAKnownChainFindsWhatItsOwnWalkWould) {
  constexpr uint64_t kChain = 4096, kSecond = 2048;
  // an MP3: an ID3v2 tag up to the run of 44.1 kHz frames, and inside it
  // 48 kHz frames that end where the run begins
  const std::string otherFrame = "\xFF\xFB\x10\xC4" + std::string(100, '\0');  // 104 bytes
  const uint64_t run = kSecond + 8 * kMp3Frame.size();
  std::string mp3 = "ID3\x03" + std::string(4, '\0') +
                    std::string(1, char((run - 10) >> 7 & 0x7F)) +
                    std::string(1, char((run - 10) & 0x7F));
  mp3.resize(kSecond, '\0');
  for (int i = 0; i < 8; ++i) mp3 += kMp3Frame;
  for (int i = 0; i < 20; ++i) mp3 += otherFrame;
  mp3.resize(2 * kChain, '\0');
  // a ZIP: a record whose data runs to a chain of records (no directory),
  // and inside it one named as an office document's part list
  const auto record = [](const std::string& name, uint64_t size) {
    return "PK\x03\x04" + std::string(10, '\0') + le32(0) + le32(static_cast<uint32_t>(size)) +
           le32(static_cast<uint32_t>(size)) + le16(static_cast<uint16_t>(name.size())) + le16(0) +
           name;
  };
  std::string zip = record("a", kChain - 31);
  zip.resize(kSecond, '\0');
  zip += record("[Content_Types].xml", kChain - kSecond - 30 - 19);
  zip.resize(kChain, '\0');
  zip += record("word/document.xml", 0) + record("b", 0) + record("c", 0);
  zip.resize(2 * kChain, '\0');
  // a TIFF: two heads whose strip arrays are the same, the strips ending
  // 12000 bytes past a head: in the first head's file, past the second's end
  const uint32_t count = 1024;
  std::string tiff = tiffStrips(count, kChain, kChain + 4 * count);
  tiff.resize(kSecond, '\0');
  tiff += tiffStrips(count, kChain - kSecond, kChain - kSecond + 4 * count);
  tiff.resize(kChain, '\0');
  for (uint32_t i = 0; i < count; ++i) tiff += le32(i);
  for (uint32_t i = 0; i < count; ++i) tiff += le32(12000 - i);
  // a WAV: a format chunk, then a chunk that runs to its samples; inside it
  // a WAV whose chunk runs to the same samples, with no format chunk before
  const auto wavHead = [](uint64_t at, const std::string& chunks) {
    return "RIFF" + le32(static_cast<uint32_t>(2 * kChain - at - 8)) + "WAVE" + chunks;
  };
  const std::string format = RiffChunk("fmt ", kSoundFormat);
  std::string wav = wavHead(0, format + "JUNK" + le32(kChain - 12 - format.size() - 8));
  wav.resize(kSecond, '\0');
  wav += wavHead(kSecond, "JUNK" + le32(kChain - kSecond - 20));
  wav.resize(kChain, '\0');
  wav += "data" + le32(kChain - 8);
  wav.resize(2 * kChain, '\0');
  // a capture: a first record at time 1 that runs to records at time 5;
  // inside it a capture whose first record, at time 9, runs to the same
  const auto capture = [](uint32_t time, uint64_t captured) {
    return le32(0xA1B2C3D4) + le16(2) + le16(4) + std::string(16, '\0') + le32(time) + le32(0) +
           le32(static_cast<uint32_t>(captured)) + le32(static_cast<uint32_t>(captured));
  };
  std::string pcap = capture(1, kChain - 40);
  pcap.resize(kSecond, '\0');
  pcap += capture(9, kChain - kSecond - 40);
  pcap.resize(kChain, '\0');
  while (pcap.size() < 2 * kChain) pcap += le32(5) + le32(0) + le32(240) + le32(240) + std::string(240, '\0');
  const struct {
    std::string name;
    mennick::ParseFn parse;
    std::string image;
    uint64_t secondMaxLength;
  } cases[] = {
      {"MP3", mennick::ParseMp3, mp3, mp3.size() - kSecond},
      {"ZIP", mennick::ParseZip, zip, zip.size() - kSecond},
      {"TIFF", mennick::ParseTiff, tiff, tiff.size() - kSecond},
      {"WAV", mennick::ParseRiff, wav, wav.size() - kSecond},
      {"PCAP", mennick::ParsePcap, pcap, pcap.size() - kSecond},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDevice unread(c.image);
    mennick::Source unreadSource(unread, 1 << 20);
    const mennick::Found own = c.parse(unreadSource, kSecond, c.secondMaxLength);
    MemoryDevice device(c.image);
    mennick::Source source(device, 1 << 20);
    EXPECT_GT(c.parse(source, 0, c.image.size()).length, 0u);
    const mennick::Found found = c.parse(source, kSecond, c.secondMaxLength);
    EXPECT_EQ(found.length, own.length);
    EXPECT_EQ(found.format, own.format);
    EXPECT_EQ(found.verified, own.verified);
    EXPECT_EQ(found.cutShort, own.cutShort);
  }
}

// A TIFF head at every sector, whose strip offsets and lengths are one array
// that runs from the next sector to the end of the disk: each head's array
// is the rest of the one before it.
TEST(MennickStorm, TiffArraysThatRunToTheEndAreReadOnce) {
  ExpectLinearIn([](size_t bytes) {
    std::string image;
    image.reserve(bytes);
    for (uint64_t at = 0; at < bytes; at += kSector) {
      const auto count = static_cast<uint32_t>((bytes - at - kSector) / 4);
      const std::string head = tiffStrips(count, kSector, kSector);
      image += head + std::string(kSector - head.size(), '\0');
    }
    return image;
  });
}

// A real MP3 without an ID3v1 tag (LAME's 128 kbit/s of 48 kHz noise, frames
// of 384 bytes): nothing closes it, so the scan goes on inside it, and every
// frame on a sector is a head whose walk runs to the end of the disk.
TEST(MennickStorm, RealMp3WithoutATagIsWalkedOnce) {
  const std::string folder = MakeTempFolder();
  const std::string command = "ffmpeg -loglevel error -f lavfi -i anoisesrc=r=48000:d=300 -ac 2 " +
                              folder + "/noise.wav && lame --quiet -b 128 " + folder +
                              "/noise.wav " + folder + "/noise.mp3";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::string sound = ReadWholeFile(folder + "/noise.mp3");
  if (sound.size() >= 128 && sound.compare(sound.size() - 128, 3, "TAG") == 0)
    sound.resize(sound.size() - 128);
  ASSERT_GE(sound.size(), kLarge);
  ExpectLinearIn([&](size_t bytes) { return sound.substr(0, bytes); });
}
