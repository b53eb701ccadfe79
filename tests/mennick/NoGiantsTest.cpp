// Random bytes (as an encrypted or compressed area reads) with the heads of
// formats whose headers declare their length: an uncompressed and a
// compressed Flash movie declaring 3.9 GB, and bare movie boxes with
// plausible sizes. No find is longer than what its walk checked: none comes
// near the declared sizes, in a scan or written.
#include "ByteFields.h"
#include "EbmlElements.h"
#include "IsoBoxes.h"
#include "RiffChunks.h"
#include "Samples.h"
#include "ScanRun.h"
#include "TarHeaders.h"
#include "parsers/Crc32.h"

#include <gtest/gtest.h>

using namespace mennick_test;

namespace {

constexpr uint64_t kMiB = 1 << 20;
constexpr uint64_t kMostBytes = 4 * kMiB;

}  // namespace

TEST(MennickNoGiants, HeadsInRandomDataGiveNoFindLongerThanAFewMiB) {
  std::string image = RandomBytes(32 * kMiB, 90);
  const std::string flashHead = std::string(1, '\x0A') + le32(3900000000u);  // version, length
  struct Head {
    uint64_t at;
    std::string bytes;
  } heads[] = {
      {1 * kMiB, "FWS" + flashHead},
      {3 * kMiB, "CWS" + flashHead},
      {5 * kMiB, be32(2460000000u) + "moov"},
      {7 * kMiB, be32(40) + "ftypqt  " + std::string(28, '\0') + be32(2460000000u) + "moov"},
      {30 * kMiB, be32(12 * kMiB) + "moov"},  // runs off the end of the source
      {31 * kMiB, "FWS" + flashHead},
  };
  for (const Head& head : heads) image.replace(head.at, head.bytes.size(), head.bytes);
  const std::string path = MakeTempFolder() + "/random.img";
  WriteFile(path, image);

  for (const FoundLine& found : RunScanner("-v -o 0 -x 11111 -e disk", path).found)
    EXPECT_LE(found.length, kMostBytes) << found.format << " at " << found.start;
  const std::string out = MakeTempFolder();
  RunScanner("-1 -o 0 -x 11111 -e disk -p " + out + "//", path);
  uint64_t total = 0;
  for (const std::string& file : WrittenFiles(out)) {
    const size_t bytes = file.size() - file.find(':') - 1;
    EXPECT_LE(bytes, kMostBytes) << file.substr(0, file.find(':'));
    total += bytes;
  }
  EXPECT_LE(total, image.size()) << "the output never exceeds the bytes scanned";
}

// Boxes whose first child reads right, random bytes after it: a movie box
// (or a fragment, or a picture's meta box) is as long as the walk of its
// children proves, and so is an AVI's list of RIFF chunks, a WAV's or
// WebP's chunks and a Matroska segment's elements, so none of them is a
// find longer than the bytes planted, in a scan or written.
TEST(MennickNoGiants, BoxesWhoseFirstChildReadsRightAreNoLongerThanTheirWalk) {
  constexpr uint64_t kAt = 1 * kMiB;
  const std::string claimed = be32(6 * kMiB);
  const std::string fileType = IsoBox("ftyp", "isom" + be32(0) + "isom");
  const std::string riff = "RIFF" + le32(6 * kMiB) + "AVI ";
  const struct {
    std::string name, head;
  } cases[] = {
      {"a movie box with a movie header", claimed + "moov" + MovieHeader(0)},
      {"a 64-bit movie box with a version 1 header",
       be32(1) + "moov" + be64(6 * kMiB) + MovieHeader(1)},
      {"a file type box, a movie box, its header and a track's header",
       fileType + claimed + "moov" + MovieHeader(0) + be32(5 * kMiB) + "trak" +
           IsoBox("tkhd", std::string(84, '\0'))},
      {"a movie box with a header and a whole track",
       claimed + "moov" + MovieHeader(0) + EmptyTrack()},
      {"a movie box whose chunk table claims its span",
       fileType + claimed + "moov" + MovieHeader(0) + be32(5 * kMiB) + "stco" + be32(0) + be32(1)},
      {"a file type box and a fragment box with its header",
       fileType + claimed + "moof" + IsoBox("mfhd", std::string(8, '\0'))},
      {"a picture's meta box with its handler",
       IsoBox("ftyp", "heic" + be32(0) + "mif1heic") + claimed + "meta" + be32(0) +
           IsoBox("hdlr", std::string(8, '\0') + "pict" + std::string(13, '\0'))},
      {"an AVI whose header list claims its span, its main header first",
       riff + "LIST" + le32(6 * kMiB - 12) + "hdrl" + RiffChunk("avih", std::string(56, '\0'))},
      {"an AVI whose movie list claims its span, a frame first",
       riff + AviHeaderList() + "LIST" +
           le32(static_cast<uint32_t>(6 * kMiB - 12 - AviHeaderList().size())) + "movi" +
           RiffChunk("00dc", RandomBytes(1000, 92))},
      {"a WAV whose padding claims its span after its format",
       "RIFF" + le32(6 * kMiB) + "WAVE" +
           RiffChunk("fmt ", le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16)) +
           "JUNK" + le32(6 * kMiB - 36)},
      {"a WebP whose chunk of no WebP kind claims its span after its extended header",
       "RIFF" + le32(6 * kMiB) + "WEBP" + RiffChunk("VP8X", std::string(10, '\0')) + "JUNK" +
           le32(6 * kMiB - 30)},
      {"a Matroska segment claiming its span, its info first",
       EbmlHeader("matroska") + SegmentHead(6 * kMiB) +
           EbmlElement("\x15\x49\xA9\x66", EbmlElement("\x2A\xD7\xB1", be32(1000000)))},
      {"a WebM segment and a cluster claiming its span, the cluster's time first",
       EbmlHeader("webm") + SegmentHead(6 * kMiB) + EbmlElement("\x1F\x43\xB6\x75", 6 * kMiB - 12) +
           EbmlElement("\xE7", "\x01")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string image = RandomBytes(8 * kMiB, 91);
    image.replace(kAt, c.head.size(), c.head);
    const std::string path = MakeTempFolder() + "/random.img";
    WriteFile(path, image);
    for (const FoundLine& found : RunScanner("-v -o 0 -x 11111 -e disk", path).found) {
      if (found.start == kAt) {
        EXPECT_LE(found.length, c.head.size()) << found.format;
      }
    }
    const std::string out = MakeTempFolder();
    RunScanner("-1 -o 0 -x 11111 -e disk -p " + out + "//", path);
    for (const std::string& file : WrittenFiles(out)) {
      const std::string bytes = file.substr(file.find(':') + 1);
      if (bytes.starts_with(c.head)) {
        EXPECT_LE(bytes.size(), c.head.size()) << file.substr(0, file.find(':'));
      }
    }
  }
}

namespace {

// A chunk of a PNG: its length, kind, data and check sum.
std::string pngChunk(const std::string& kind, const std::string& data) {
  const std::string body = kind + data;
  return be32(static_cast<uint32_t>(data.size())) + body +
         be32(mennick::Crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

// A database header claiming `pages` pages of 4 KiB, its first page an empty table's leaf.
std::string sqliteHead(uint32_t pages) {
  std::string head = "SQLite format 3" + std::string(1, '\0') + std::string(1, '\x10') +
                     std::string(1, '\0') + "\x01\x01" + std::string(1, '\0') + "\x40\x20\x20";
  head += be32(1) + be32(pages) + std::string(60, '\0') + be32(1) + be32(3046000);
  return head + std::string(1, '\x0D') + std::string(4, '\0') + "\x10" + std::string(2, '\0');
}

// A TIFF whose one strip lies `offset` bytes in and runs `bytes` long.
std::string tiffHead(uint32_t offset, uint32_t bytes) {
  auto entry = [](uint16_t tag, uint16_t type, uint32_t value) {
    return le16(tag) + le16(type) + le32(1) + le32(value);
  };
  return "II*" + std::string(1, '\0') + le32(8) + le16(5) + entry(256, 4, 640) + entry(257, 4, 480) +
         entry(259, 3, 1) + entry(273, 4, offset) + entry(279, 4, bytes) + le32(0);
}

}  // namespace

// Single heads planted in random bytes, each claiming far more bytes than
// follow it (an AVI, a Matroska or WebM segment, a document without end, a
// PNG whose data claims 1 GB, a database header claiming 800 MB, a TIFF's
// strip, a WAV): written, each is no longer than its walk proved and a
// bounded tail past it, never stretched to the next file found, in a scan
// by sectors and byte by byte, over the whole image and over free ranges.
TEST(MennickNoGiants, PlantedHeadsAreWrittenNoLongerThanTheirWalkProved) {
  constexpr uint64_t kTail = 64 * 1024;  // past what a walk proved
  constexpr uint32_t kHuge = 0x7FFFFFF0;
  const std::string ihdr = pngChunk("IHDR", be32(640) + be32(480) + "\x08\x02" + std::string(3, '\0'));
  const struct {
    std::string name, head;
  } heads[] = {
      {"AVI", "RIFF" + le32(kHuge) + "AVI " + AviHeaderList() + "LIST" + le32(kHuge - 100) + "movi" +
                  RiffChunk("00dc", RandomBytes(3000, 93))},
      {"Matroska", EbmlHeader("matroska") + SegmentHead(1ull << 32) +
                       EbmlElement("\x15\x49\xA9\x66", EbmlElement("\x2A\xD7\xB1", be32(1000000)))},
      {"WebM", EbmlHeader("webm") + SegmentHead(1ull << 32) +
                   EbmlElement("\x1F\x43\xB6\x75", 1ull << 31) + EbmlElement("\xE7", "\x01")},
      {"PDF", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Length "
              "900000000 >>\nstream\n"},
      {"PNG", "\x89PNG\r\n\x1a\n" + ihdr + be32(1000000000) + "IDAT"},
      {"SQLite", sqliteHead(200000)},
      {"TIFF", tiffHead(4096, 900000000)},
      {"WAV", "RIFF" + le32(kHuge) + "WAVE" +
                  RiffChunk("fmt ", le16(1) + le16(2) + le32(44100) + le32(176400) + le16(4) +
                                        le16(16)) +
                  "data" + le32(kHuge - 36)},
  };
  constexpr uint64_t kEach = 4 * kMiB;
  std::string image = RandomBytes(std::size(heads) * kEach + kMiB, 94);
  for (size_t i = 0; i < std::size(heads); ++i)
    image.replace(kMiB + i * kEach, heads[i].head.size(), heads[i].head);
  const std::string path = MakeTempFolder() + "/planted.img";
  WriteFile(path, image);
  for (const char* mask : {"11111", "111111"}) {
    for (const bool ranges : {false, true}) {
      SCOPED_TRACE(std::string(mask) + (ranges ? ", over free ranges" : ", the whole image"));
      const std::string out = MakeTempFolder();
      const std::string options = std::string(" -x ") + mask + " -e disk -p " + out + "//";
      const RunResult run =
          ranges ? RunScannerLines({"-1 -o 0 -l " + std::to_string(image.size() / 2) + options,
                                    "-1 -o " + std::to_string(image.size() / 2 + kMiB / 4) + options},
                                   path)
                 : RunScanner("-1 -o 0" + options, path);
      EXPECT_TRUE(run.errors.empty()) << run.errors.front();
      for (const std::string& file : WrittenFiles(out)) {
        const std::string bytes = file.substr(file.find(':') + 1);
        EXPECT_LE(bytes.size(), kMostBytes) << file.substr(0, file.find(':'));
        for (const auto& planted : heads) {
          if (bytes.starts_with(planted.head)) {
            EXPECT_LE(bytes.size(), planted.head.size() + kTail) << planted.name;
          }
        }
      }
    }
  }
}

// Heads that run off the end of the bytes scanned with no more than a few
// bytes of their structure checked: an EPS whose binary header names
// PostScript past the end (its magic number and six numbers), a TAR
// member whose data runs past it (one header). The listing finds nothing
// there, and the write mode writes nothing of them, by sectors and byte by
// byte, over the whole image and over free ranges. A picture whose walk
// read its segments and part of its scan data before the end is still
// written, cut, no longer than its head and a bounded tail.
TEST(MennickNoGiants, HeadsThatRunOffAreWrittenOnlyWhereTheirWalkWentIntoThem) {
  constexpr uint64_t kTail = 64 * 1024;
  const std::string picture = SampleLongerThan("JPEG", 40000);
  ASSERT_FALSE(picture.empty()) << "no picture to cut";
  const std::string eps = le32(0xC6D3D0C5) + le32(30) + le32(0x7FFF0000) + std::string(16, '\0');
  const std::string tar = TarHeader(64 * kMiB);
  std::string image = RandomBytes(2 * kMiB, 95);
  const uint64_t tarAt = image.size() - 96 * 1024, epsAt = image.size() - 64 * 1024,
                 pictureAt = image.size() - 32 * 1024;
  image.replace(tarAt, tar.size(), tar);
  image.replace(epsAt, eps.size(), eps);
  image.replace(pictureAt, 32 * 1024, picture.substr(0, 32 * 1024));
  const std::string path = MakeTempFolder() + "/heads.img";
  WriteFile(path, image);
  for (const char* mask : {"11111", "111111"}) {
    SCOPED_TRACE(mask);
    for (const FoundLine& found :
         RunScanner("-v -o 0 -x " + std::string(mask) + " -e disk", path).found) {
      EXPECT_NE(found.start, tarAt) << found.format;
      EXPECT_NE(found.start, epsAt) << found.format;
    }
    for (const bool ranges : {false, true}) {
      SCOPED_TRACE(ranges ? "over free ranges" : "the whole image");
      const std::string out = MakeTempFolder();
      const std::string options = std::string(" -x ") + mask + " -e disk -p " + out + "//";
      const RunResult run =
          ranges ? RunScannerLines({"-1 -o 0 -l " + std::to_string(kMiB) + options,
                                    "-1 -o " + std::to_string(kMiB + 4096) + options},
                                   path)
                 : RunScanner("-1 -o 0" + options, path);
      EXPECT_TRUE(run.errors.empty()) << run.errors.front();
      bool pictureWritten = false;
      for (const std::string& file : WrittenFiles(out)) {
        const std::string bytes = file.substr(file.find(':') + 1);
        EXPECT_FALSE(bytes.starts_with(tar)) << file.substr(0, file.find(':'));
        EXPECT_FALSE(bytes.starts_with(eps)) << file.substr(0, file.find(':'));
        if (bytes.starts_with(picture.substr(0, 4096))) {
          pictureWritten = true;
          EXPECT_EQ(file.substr(0, file.find(':')), "JPEG");
          EXPECT_LE(bytes.size(), kTail);
        }
      }
      EXPECT_TRUE(pictureWritten);
    }
  }
}
