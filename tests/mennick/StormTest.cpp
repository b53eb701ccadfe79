// Crafted disks: the first sector of a format's sample written at every
// sector of the disk, so that every sector is a candidate whose walk may run
// on through all the others. The scan's work stays linear in the bytes
// scanned whatever the content: for every format of the catalogue, listing
// and writing four times the bytes takes at most six times as much processor
// time, and 4 MiB at most ten seconds. The session runs inside this process,
// so the process's processor time (every thread's) is the scan's work, and
// other programs busy on the machine do not count in it. Times are compared
// only with each other, in one run, and a run too short to time counts as
// the floor.
#include "ByteFields.h"
#include "ChainStorms.h"
#include "EbmlElements.h"
#include "IsoBoxes.h"
#include "MemoryDevice.h"
#include "MennickProcess.h"
#include "Samples.h"
#include "RiffChunks.h"
#include "ScanRun.h"
#include "SessionInProcess.h"
#include "CandidateTable.h"
#include "Catalog.h"
#include "Scanner.h"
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
constexpr double kMostSeconds = 10;  // for 4 MiB
constexpr double kFloorSeconds = 0.1;
double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The processor seconds a listing run and a writing run over `image` take
// together, in one session (by sectors, or with `mask` "111111" byte by byte).
double secondsToScan(const std::string& image, const std::string& mask) {
  const std::string path = MakeTempFolder() + "/storm.img";
  WriteFile(path, image);
  const std::string scan = " -o 0 -x " + mask + " -e disk";
  const std::string out = MakeTempFolder();
  const double began = processSeconds();
  const std::vector<RunResult> runs =
      RunSessionInProcess({"-v" + scan, "-1" + scan + " -p " + out + "//"}, path);
  const double took = processSeconds() - began;
  for (const RunResult& run : runs) EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  return took;
}

// The image `imageOf` makes of 1 MiB and of 4 MiB: the larger takes at
// most six times as long. A ratio over the bound is measured up to twice
// more, each size at its best: even processor time grows on a busy
// machine, whose other programs share the caches.
void ExpectLinearIn(const std::function<std::string(size_t bytes)>& imageOf,
                    const std::string& mask = "11111") {
  const std::string smallImage = imageOf(kSmall), largeImage = imageOf(kLarge);
  double small = HUGE_VAL, large = HUGE_VAL;
  for (int tries = 0; tries < 3 && !(large / small <= kMostRatio); ++tries) {
    small = std::min(small, std::max(secondsToScan(smallImage, mask), kFloorSeconds));
    large = std::min(large, std::max(secondsToScan(largeImage, mask), kFloorSeconds));
  }
  ::testing::Test::RecordProperty("seconds1MiB", std::to_string(small));
  ::testing::Test::RecordProperty("seconds4MiB", std::to_string(large));
  EXPECT_LE(large / small, kMostRatio) << small << " s for 1 MiB, " << large << " s for 4 MiB";
  EXPECT_LE(large, kMostSeconds);
}

// A listing scan by sectors of `disk` in this process, with the
// catalogue's formats: what its walks read, and its processor seconds.
struct ScannedInProcess {
  mennick::WalkAccounts walks;
  double seconds = 0;
};
ScannedInProcess ScanInProcess(const mennick::Catalog& catalog, const std::string& disk) {
  const mennick::CandidateTable table(catalog.formats());
  MemoryDevice device(disk);
  mennick::Source source(device, mennick::kWindowBytes);
  mennick::Scanner scanner(source, catalog, table, mennick::kSectorStep);
  const double began = processSeconds();
  EXPECT_TRUE(scanner.run(
      0, disk.size(), [](const mennick::FoundFile&) { return true; }, [](uint64_t) {}));
  return {source.walks(), processSeconds() - began};
}

// `head` (a sector) at every sector, as ExpectLinearIn says.
void ExpectLinear(const std::string& head) {
  ExpectLinearIn([&](size_t bytes) { return ChainStormDisk(EverySector(head), bytes); });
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

namespace mennick_test {
void PrintTo(const StormRow& row, std::ostream* out) { *out << row.name; }
}  // namespace mennick_test

namespace {

class HeadsIntoOneChain : public ::testing::TestWithParam<StormRow> {};

}  // namespace

TEST_P(HeadsIntoOneChain, FourTimesTheBytesTakeAtMostSixTimesAsLong) {
  ExpectLinearIn([](size_t bytes) { return ChainStormDisk(GetParam().storm, bytes); },
                 GetParam().mask);
}

INSTANTIATE_TEST_SUITE_P(MennickStorm, HeadsIntoOneChain, ::testing::ValuesIn(ChainStormRows()),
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
  const uint64_t run = kSecond + 8 * Mp3Frame().size();
  std::string mp3 = "ID3\x03" + std::string(4, '\0') +
                    std::string(1, char((run - 10) >> 7 & 0x7F)) +
                    std::string(1, char((run - 10) & 0x7F));
  mp3.resize(kSecond, '\0');
  for (int i = 0; i < 8; ++i) mp3 += Mp3Frame();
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
  std::string tiff = TiffStrips(count, kChain, kChain + 4 * count);
  tiff.resize(kSecond, '\0');
  tiff += TiffStrips(count, kChain - kSecond, kChain - kSecond + 4 * count);
  tiff.resize(kChain, '\0');
  for (uint32_t i = 0; i < count; ++i) tiff += le32(i);
  for (uint32_t i = 0; i < count; ++i) tiff += le32(12000 - i);
  // a WAV: a format chunk, then a chunk that runs to its samples; inside it
  // a WAV whose chunk runs to the same samples, with no format chunk before
  const auto wavHead = [](uint64_t at, const std::string& chunks) {
    return "RIFF" + le32(static_cast<uint32_t>(2 * kChain - at - 8)) + "WAVE" + chunks;
  };
  const std::string format = RiffChunk("fmt ", SoundFormat());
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

namespace {

// The file each of `heads` (its start and its most bytes) finds after the
// walk of the head at `first`, compared with what it finds on a source no
// walk has read.
void ExpectOwnFindsAfter(mennick::ParseFn parse, const std::string& image, uint64_t first,
                         const std::vector<std::pair<uint64_t, uint64_t>>& heads) {
  MemoryDevice device(image);
  mennick::Source source(device, 1 << 20);
  EXPECT_GT(parse(source, first, image.size() - first).length, 0u);
  for (const auto& [at, most] : heads) {
    SCOPED_TRACE("the head at " + std::to_string(at));
    MemoryDevice unread(image);
    mennick::Source unreadSource(unread, 1 << 20);
    const mennick::Found own = parse(unreadSource, at, most);
    const mennick::Found found = parse(source, at, most);
    EXPECT_EQ(found.length, own.length);
    EXPECT_EQ(found.format, own.format);
    EXPECT_EQ(found.verified, own.verified);
    EXPECT_EQ(found.cutShort, own.cutShort);
  }
}

}  // namespace

// Heads whose containers end at different bytes of one chain: a walk that
// comes to records a walk before read right takes what that one learned up
// to its own end, and finds what its own walk would, where its end lies
// before the first's (on a record's end, or inside a record), past it, or
// past the chain's end: segments and clusters of a Matroska file, an AVI's
// movie list, a WAV's chunks, a TIFF's strip arrays of different counts.
TEST(MennickStorm, AWalkWhoseContainerEndsElsewhereFindsWhatItsOwnWalkWould) {
  constexpr uint64_t kChain = 8192, kChainBytes = 24 * 1024, kFirstEnd = kChain + 20000;
  // the second heads' ends: before the first's (on a record's end, inside
  // one), past it, past the chain
  const uint64_t ends[] = {kChain + 5000, kChain + 9001, kFirstEnd + 2048,
                           kChain + kChainBytes + 512};
  const auto image = [&](const std::string& record,
                         const std::function<std::string(uint64_t at, uint64_t end)>& head) {
    std::string bytes = head(0, kFirstEnd);
    for (size_t k = 0; k < std::size(ends); ++k) {
      bytes.resize(1024 * (k + 1), '\0');
      bytes += head(1024 * (k + 1), ends[k]);
    }
    bytes.resize(kChain, '\0');
    while (bytes.size() < kChain + kChainBytes) bytes += record;
    bytes.resize(kChain + kChainBytes + 4096, '\0');
    return bytes;
  };
  std::vector<std::pair<uint64_t, uint64_t>> seconds;
  for (size_t k = 0; k < std::size(ends); ++k) seconds.push_back({1024 * (k + 1), 64 * 1024});
  const std::string format = RiffChunk("fmt ", SoundFormat());
  const struct {
    std::string name;
    mennick::ParseFn parse;
    std::string image;
  } cases[] = {
      {"Matroska segments", mennick::ParseMatroska,
       image("\xEC\x80",
             [](uint64_t at, uint64_t end) { return MatroskaSegmentHead(at, kChain, end); })},
      {"Matroska clusters", mennick::ParseMatroska,
       image("\xEC\x80",
             [](uint64_t at, uint64_t end) {
               return MatroskaClusterHead(at, kChain, kChain + kChainBytes, end);
             })},
      {"AVI movie lists", mennick::ParseRiff,
       image(RiffChunk("JUNK", ""),
             [](uint64_t at, uint64_t end) {
               return AviHead(at, kChain, kChain + kChainBytes, end);
             })},
      {"WAV chunks", mennick::ParseRiff,
       image(RiffChunk("JUNK", ""),
             [&](uint64_t at, uint64_t end) {
               const std::string head =
                   "RIFF" + le32(static_cast<uint32_t>(end - at - 8)) + "WAVE" + format;
               return head + "data" + le32(static_cast<uint32_t>(kChain - at - head.size() - 8));
             })},
      // offsets at the chain, lengths 8 KiB past them; 2 bytes each
      {"TIFF strip arrays", mennick::ParseTiff,
       image(le32(1),
             [](uint64_t at, uint64_t end) {
               const auto count =
                   static_cast<uint32_t>((std::min(end, kChain + 8192) - kChain) / 4);
               return TiffStrips(count, static_cast<uint32_t>(kChain - at),
                                 static_cast<uint32_t>(kChain + 8192 - at));
             })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectOwnFindsAfter(c.parse, c.image, 0, seconds);
  }
}

// Fonts whose one table each lies over the same words, ending at different
// bytes: a walk that summed a table ending inside a word (its last word
// padded with zeros) holds no sum of a longer table's words there. Each
// font's sum is its own, and so is its check.
TEST(MennickStorm, TableSumsThatEndElsewhereAreSummedAsTheirOwn) {
  constexpr uint64_t kTables = 8192, kWords = 4096;
  std::string image(kTables, '\0');
  for (uint32_t i = 0; i < kWords; ++i) image += be32(0x01020304u * (i + 1));
  image.resize(kTables + 4 * kWords + 4096, '\0');
  // the sum of the words of `length` bytes from kTables on, the last padded with zeros
  const auto sum = [&](uint64_t length) {
    uint32_t total = 0;
    for (uint64_t i = 0; i < length; i += 4) {
      std::string word = image.substr(kTables + i, std::min<uint64_t>(4, length - i));
      word.resize(4, '\0');
      for (int b = 0; b < 4; ++b) total += uint32_t(uint8_t(word[b])) << (24 - 8 * b);
    }
    return total;
  };
  // the font at `at` of one table, summed right, from kTables on for `length` bytes
  const auto font = [&](uint64_t at, uint64_t length) {
    const std::string head = be32(0x00010000) + le16(0x0100) + le16(0x1000) + le16(0) + le16(0) +
                             "abcd" + be32(sum(length)) + be32(static_cast<uint32_t>(kTables - at)) +
                             be32(static_cast<uint32_t>(length));
    image.replace(at, head.size(), head);
  };
  font(0, 10001);
  const uint64_t lengths[] = {5000, 9003, 14002, 4 * kWords};
  std::vector<std::pair<uint64_t, uint64_t>> seconds;
  for (size_t k = 0; k < std::size(lengths); ++k) {
    font(1024 * (k + 1), lengths[k]);
    seconds.push_back({1024 * (k + 1), image.size() - 1024 * (k + 1)});
  }
  ExpectOwnFindsAfter(mennick::ParseSfnt, image, 0, seconds);
}

// What a database's pages' walk learned is kept by its page size, the bytes
// of each page its b-trees use and its page count: a walk of the same pages
// with fewer bytes in use (a header that reserves bytes at each page's end)
// finds the page whose cells begin past them wrong, as its own walk does.
TEST(MennickStorm, DatabasePagesAreKnownByTheBytesEachPageUses) {
  constexpr uint32_t kPage = 4096, kPages = 8;
  const auto header = [](uint8_t reserved) {
    std::string h = "SQLite format 3" + std::string(1, '\0') + std::string(1, '\x10') +
                    std::string(1, '\0') + "\x01\x01" + std::string(1, char(reserved)) +
                    "\x40\x20\x20" + be32(1) + be32(kPages);
    h.resize(92, '\0');
    h += be32(1) + be32(3046000);
    // its first page a table's leaf, its cells from byte 3000 on
    return h + std::string(1, '\x0D') + std::string(4, '\0') + be32(3000).substr(2) +
           std::string(1, '\0');
  };
  // every page a table's leaf, its cells from byte 4000 on
  std::string image = header(0);
  image.resize(kPage, '\0');
  for (uint32_t page = 1; page < kPages; ++page) {
    std::string leaf =
        std::string(1, '\x0D') + std::string(4, '\0') + be32(4000).substr(2) + std::string(1, '\0');
    leaf.resize(kPage, '\0');
    image += leaf;
  }
  MemoryDevice device(mennick_test::MemoryDevice::InPlace{}, image);
  mennick::Source source(device, 1 << 20);
  EXPECT_TRUE(mennick::ParseSqlite(source, 0, image.size()).verified);
  // the same pages under a header that reserves 200 bytes of each
  image[20] = char(200);
  MemoryDevice unread(mennick_test::MemoryDevice::InPlace{}, image);
  mennick::Source unreadSource(unread, 1 << 20);
  const mennick::Found own = mennick::ParseSqlite(unreadSource, 0, image.size());
  EXPECT_FALSE(own.verified);
  EXPECT_EQ(mennick::ParseSqlite(source, 0, image.size()).verified, own.verified);
}

// An ELF whose 32,768 sections all name one name of 1 MiB: each look at
// the name is the walk's work, and past its share the walk stops, so the
// scan takes a moment, not the 32 G steps of looking at it for each.
TEST(MennickStorm, SectionsThatAllNameOneLongNameTakeAMoment) {
  constexpr uint64_t kSections = 32768, kNames = 1 << 20;
  const uint64_t tableAt = 64, namesAt = tableAt + 64 * kSections;
  std::string elf("\x7F" "ELF\x02\x01\x01", 7);
  elf.resize(16, '\0');
  const auto le64 = [](uint64_t v) { return le32(uint32_t(v)) + le32(uint32_t(v >> 32)); };
  elf += le16(1) + le16(62) + le32(1) + le64(0) + le64(0) + le64(tableAt) + le32(0) + le16(64) +
         le16(56) + le16(0) + le16(64) + le16(static_cast<uint16_t>(kSections)) + le16(0);
  // the names' table first, then sections of no bytes, each named by the one name
  elf += le32(0) + le32(3) + le64(0) + le64(0) + le64(namesAt) + le64(kNames) +
         std::string(24, '\0');
  for (uint64_t i = 1; i < kSections; ++i)
    elf += le32(1) + le32(1) + le64(0) + le64(0) + le64(0) + le64(0) + std::string(24, '\0');
  elf += std::string(1, '\0') + std::string(kNames - 2, 'a') + std::string(1, '\0');
  elf.resize((elf.size() + 511) / 512 * 512 + 4096, '\0');
  mennick::Catalog catalog;
  std::string error;
  ASSERT_TRUE(catalog.load(TypesFolder(), error)) << error;
  EXPECT_LE(ScanInProcess(catalog, elf).seconds, 5.0);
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
      const std::string head = TiffStrips(count, kSector, kSector);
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

namespace {

// The parser of every format of the catalogue, by its name in the parser
// table.
std::vector<std::string> registeredParsers() {
  mennick::Catalog catalog;
  std::string error;
  if (!catalog.load(TypesFolder(), error)) return {};
  std::set<std::string> names;
  for (const mennick::Format& format : catalog.formats()) names.insert(format.parserName);
  return {names.begin(), names.end()};
}

class EveryParser : public ::testing::TestWithParam<std::string> {};

}  // namespace

// Each format's parser's own storm (ChainStorms.cpp), scanned: whatever
// its walks do, what every format's walks read stays within the engine's
// bound: the source once, each walk's own bytes again as often as it is
// free, and the share (and the grants a walk holds when it is reached). A
// parser added with its format's definition gets its row, and fails it
// until it describes its chain.
TEST_P(EveryParser, ItsWalksReadWithinTheBound) {
  const auto storm = ParserChainStorms().find(GetParam());
  ASSERT_NE(storm, ParserChainStorms().end()) << "no storm describes the chain of " << GetParam();
  const std::string disk = ChainStormDisk(storm->second, kSmall);
  mennick::Catalog catalog;
  std::string error;
  ASSERT_TRUE(catalog.load(TypesFolder(), error)) << error;
  const ScannedInProcess scanned = ScanInProcess(catalog, disk);
  ::testing::Test::RecordProperty("seconds", std::to_string(scanned.seconds));
  const mennick::WalkAccounts& walks = scanned.walks;
  constexpr uint64_t kHeldGrants = 1 << 20;  // a walk's cursors' grants when the bound is reached
  bool walked = false;
  for (const auto& [format, account] : walks.accounts()) {
    SCOPED_TRACE(format);
    EXPECT_LE(account.again, walks.bound() + kHeldGrants);
    EXPECT_LE(account.read, (mennick::WalkAccounts::kAgainPerScanned + 1) * disk.size() +
                                walks.bound() + kHeldGrants);
    const mennick::Format* walkedFormat = catalog.find(format);
    walked |= walkedFormat && walkedFormat->parserName == GetParam() && account.read > 0;
  }
  EXPECT_TRUE(walked) << "the storm's heads are no candidates of " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(MennickStorm, EveryParser, ::testing::ValuesIn(registeredParsers()),
                         [](const auto& info) { return info.param; });
