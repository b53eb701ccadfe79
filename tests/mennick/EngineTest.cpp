// The scan engine on a device in memory: unreadable blocks, files that
// straddle two reads, and a device that goes away.
#include "CandidateTable.h"
#include "Catalog.h"
#include "MemoryDevice.h"
#include "MennickProcess.h"
#include "PatternScan.h"
#include "Samples.h"
#include "Scanner.h"
#include "Source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

using namespace mennick;

namespace {

// A WAV file: RIFF header, format chunk, data chunk.
std::string wavFile(size_t dataBytes) {
  auto le32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  std::string fmt = std::string("\x01\x00\x01\x00", 4) + le32(8000) + le32(16000) +
                    std::string("\x02\x00\x10\x00", 4);
  std::string body = "WAVEfmt " + le32(16) + fmt + "data" + le32(static_cast<uint32_t>(dataBytes)) +
                     mennick_test::RandomBytes(dataBytes, 9);
  return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

struct Engine {
  Catalog catalog;
  Engine() {
    std::string error;
    EXPECT_TRUE(catalog.load(mennick_test::TypesFolder(), error)) << error;
  }
  std::vector<FoundFile> run(Source& source, bool& readable, bool byteByByte = false) {
    CandidateTable table(catalog.formats());
    Scanner scanner(source, catalog, table, byteByByte ? 1 : kSectorStep);
    std::optional<PatternScan> patterns;
    if (byteByByte) scanner.usePatterns(&patterns.emplace(catalog.formats()));
    std::vector<FoundFile> found;
    readable = scanner.run(
        0, source.size(), [&](const FoundFile& f) { return found.push_back(f), true; },
        [](uint64_t) {});
    return found;
  }
};

// What a scan finds at `at` of random bytes that hold `file` there, with
// the sectors from `badFrom` on (`badCount` of them, from the file's start)
// unreadable; nothing where it finds no file there.
std::optional<FoundFile> foundWithHoles(const std::string& file, uint64_t at, uint64_t badFrom,
                                        uint64_t badCount) {
  std::string image = mennick_test::RandomBytes(1 << 20, 11);
  image.replace(at, file.size(), file);
  mennick_test::MemoryDevice device(image);
  for (uint64_t sector = badFrom; sector < badFrom + badCount; ++sector)
    device.bad.insert(at / 512 + sector);
  Source source(device, 64 * 1024);
  Engine engine;
  bool readable = false;
  const auto found = engine.run(source, readable);
  EXPECT_TRUE(readable);
  const auto kept =
      std::find_if(found.begin(), found.end(), [at](const FoundFile& f) { return f.start == at; });
  return kept == found.end() ? std::nullopt : std::optional<FoundFile>(*kept);
}

}  // namespace

TEST(MennickEngine, BadBlocksAreCountedOnceAndTheScanGoesOnPastThem) {
  std::string wav = wavFile(3000);
  std::string image = mennick_test::RandomBytes(1 << 20, 5);
  image.replace(600 * 512, wav.size(), wav);
  std::vector<uint64_t> reports;
  tovrin::UnreadableMap unreadable(4096, [&](uint64_t total) { reports.push_back(total); });
  mennick_test::MemoryDevice device(image, &unreadable);
  device.bad = {100, 101, 102,
                103, 104, 200};  // sectors 100-103 share one 4 KiB block, 104 and 200 do not
  Source source(device, 64 * 1024);
  Engine engine;
  bool readable = false;
  auto found = engine.run(source, readable);
  EXPECT_TRUE(readable);
  EXPECT_EQ(reports, (std::vector<uint64_t>{1, 2, 3}));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].start, 600u * 512);
  EXPECT_EQ(found[0].length, wav.size());
}

// Sector by sector, and byte by byte, where a window leaves the positions
// whose span it does not hold to the next one (it holds 65536 bytes; the
// catalogue's span is 32775 bytes, so positions from 32762 on are the next
// window's).
TEST(MennickEngine, AFileThatStraddlesTwoReadsIsFoundOnce) {
  std::string wav = wavFile(5000);
  const std::pair<bool, uint64_t> cases[] = {
      {false, 65536 - 512}, {false, 65536 - 1024}, {false, 65536},   {true, 32761},
      {true, 32762},        {true, 65536 - 5},     {true, 65536 + 3}};
  for (const auto& [byteByByte, at] : cases) {
    SCOPED_TRACE(std::to_string(at) + (byteByByte ? " byte by byte" : " sector by sector"));
    std::string image = mennick_test::RandomBytes(256 * 1024, 6);
    image.replace(at, wav.size(), wav);
    mennick_test::MemoryDevice device(image);
    Source source(device, 65536);
    Engine engine;
    bool readable = false;
    auto found = engine.run(source, readable, byteByByte);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].start, at);
    EXPECT_EQ(found[0].length, wav.size());
  }
}

TEST(MennickEngine, ADeviceThatGoesAwayEndsTheRunAsFatal) {
  mennick_test::MemoryDevice device(mennick_test::RandomBytes(1 << 20, 7));
  device.bad = {200};
  device.goneFrom = 300 * 512;
  Source source(device, 65536);
  Engine engine;
  bool readable = true;
  engine.run(source, readable);
  EXPECT_FALSE(readable);
  EXPECT_FALSE(source.fatalReason().empty());
}

TEST(MennickEngine, ASourceThatShrinksIsOneFatalErrorWithoutBadBlocks) {
  uint64_t badBlocks = 0;
  tovrin::UnreadableMap unreadable(512, [&](uint64_t) { ++badBlocks; });
  mennick_test::MemoryDevice device(mennick_test::RandomBytes(1 << 20, 8), &unreadable);
  device.cut = 300 * 512 + 100;  // an image cut short, or a device pulled, during the run
  Source source(device, 65536);
  Engine engine;
  bool readable = true;
  engine.run(source, readable);
  EXPECT_FALSE(readable);
  EXPECT_NE(source.fatalReason().find("cut short"), std::string::npos) << source.fatalReason();
  EXPECT_EQ(badBlocks, 0u);
}

// A run over one sector of a large source reads that sector and the bytes
// its candidates need after it, not a whole window.
TEST(MennickEngine, AShortRunReadsOnlyWhatItTests) {
  mennick_test::MemoryDevice device(std::string(16 << 20, '\0'));
  Source source(device, 4 << 20);
  Engine engine;
  CandidateTable table(engine.catalog.formats());
  Scanner scanner(source, engine.catalog, table, kSectorStep);
  EXPECT_TRUE(scanner.run(
      1 << 20, (1 << 20) + 512, [](const FoundFile&) { return true; }, [](uint64_t) {}));
  EXPECT_EQ(device.bytesRead, 512 + table.span() - 1);
}

// Headers whose file never ends, one in every sector: each candidate's search
// for the end must not read the rest of the source again.
TEST(MennickEngine, HeadersWithoutAnEndAreReadAboutOnce) {
  auto le16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  const std::string streamedZipEntry = "PK\x03\x04" + le16(20) + le16(8) + le16(8) +
                                       std::string(16, '\0') + le16(5) + le16(0) + "a.txt";
  for (const std::string& header : {std::string("%PDF-1.4\n"), streamedZipEntry}) {
    SCOPED_TRACE(header.substr(0, 4));
    std::string image = mennick_test::RandomBytes(4 << 20, 10);
    for (size_t at = 0; at < image.size(); at += 512) image.replace(at, header.size(), header);
    mennick_test::MemoryDevice device(image);
    Source source(device, 65536);
    Engine engine;
    bool readable = false;
    EXPECT_TRUE(engine.run(source, readable).empty());
    EXPECT_LE(device.bytesRead, 4 * image.size());
  }
}

// Unreadable sectors inside a file (read as zeros): a walk that can read on
// past them finds the file whole; one whose check fails over them keeps the
// file from its start to their end, cut short, instead of dropping it. A
// file whose walk ends before them is as it was. Two sectors in the file's
// middle, and its last sector (a JPEG's end marker in it).
TEST(MennickEngine, AFileWhoseWalkMeetsUnreadableSectorsIsKeptAtLeastToTheirEnd) {
  constexpr uint64_t kAt = 64 * 512;
  for (const char* format : {"JPEG", "PNG", "WAV", "ZIP", "GZIP", "BZIP2", "XZ", "LZIP"}) {
    const std::string file = mennick_test::SampleLongerThan(format, 24 * 512);
    ASSERT_FALSE(file.empty()) << "no sample long enough";
    const uint64_t lastSector = (file.size() - 1) / 512;  // sectors into the file
    for (const auto& [where, badFrom, badCount] :
         {std::tuple<const char*, uint64_t, uint64_t>{"in the middle", 16, 2},
          {"its last sector", lastSector, 1}}) {
      SCOPED_TRACE(std::string(format) + ", " + where);
      const uint64_t badEnd = (badFrom + badCount) * 512;  // from the file's start
      const std::optional<FoundFile> kept = foundWithHoles(file, kAt, badFrom, badCount);
      ASSERT_TRUE(kept) << "the file is kept";
      if (kept->length == file.size()) continue;  // its walk read on past the zeros
      EXPECT_TRUE(kept->cutShort);
      EXPECT_EQ(kept->length, badEnd) << "up to the end of the unreadable sectors";
    }
  }
}

// An unreadable sector is a hole in a file, not its end: where it holds a
// record's header (a frame, a pack, a packet, a page, a tag, a chunk, an
// archive's local header, a GIF's sub-block) or part of a box's, list's or
// cluster's children, the walk finds its place again past it and the file
// is found whole. Only where it holds a length that nothing past it can
// replace (a movie box's or media data's own header, a compound document's
// allocation table, a disk image's grain table or marker), the last record,
// whose end nothing past it proves, or records and text that nothing past a
// hole places, is the file cut, at the hole's end.
TEST(MennickEngine, AWalkGoesOnPastAHoleWhereItsFormatFindsItsPlace) {
  constexpr uint64_t kAt = 64 * 512;
  const struct {
    const char* what;
    const char* sample;
    uint64_t hole;  // a byte of the unreadable sector, from the file's start
    bool whole;
  } rows[] = {
      {"an MP3's frame headers", "MP3-0.mp3", 32768, true},
      {"an AAC stream's frame headers", "AAC-0.aac", 8000, true},
      {"an MPEG program stream's pack header", "MPG-1.mpg", 7264, true},
      {"a PNG's image-data chunk header", "PNG-0.png", 65690, true},
      {"a ZIP's local header", "ZIP-0.zip", 21724, true},
      {"a movie box's children", "MOV-0.mov", 52900, true},
      {"a movie box's own header", "MOV-0.mov", 52497, false},
      {"the media data's header", "MP4-0.mp4", 897, false},
      {"the media data's large size", "3G2-1.3g2", 512, false},
      {"a transport stream's packet headers", "MTS-0.mts", 36864, true},
      {"a FLAC's first frame", "FLAC-0.flac", 8192, true},
      {"a FLAC frame", "FLAC-0.flac", 29184, true},
      {"a FLAC's last frame", "FLAC-0.flac", 54784, false},
      {"an Ogg page", "OGG-0.ogg", 11776, true},
      {"an Ogg's last page", "OGG-0.ogg", 23552, false},
      {"an Opus page", "OPUS-0.opus", 12288, true},
      {"a Matroska segment's elements", "MKV-0.mkv", 1536, true},
      {"a Matroska cluster", "MKV-0.mkv", 13824, true},
      {"a WebM cluster", "WebM-0.webm", 2048, true},
      {"an AVI movie list's chunks", "AVI-0.avi", 1536, true},
      {"an FLV's first tag", "FLV-0.flv", 2048, true},
      {"an FLV tag's back pointer", "FLV-0.flv", 5120, true},
      {"an FLV's last tag", "FLV-0.flv", 66560, false},
      {"a GIF's image data", "GIF-0.gif", 63488, true},
      {"a packet capture's block", "PCAPNG-1.pcapng", 6656, true},
      {"a packet capture's last block", "PCAPNG-0.pcapng", 28672, false},
      {"a classic packet capture's record", "PCAP-0.pcap", 5120, false},
      {"a mailbox's text", "MBOX-1.mbox", 4096, false},
      {"a compound document's allocation table", "DOC-0.doc", 512, false},
      {"a disk image's grain table", "VMDK-0.vmdk", 13824, false},
      {"a streamed disk image's first marker", "VMDK-1.vmdk", 65536, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string file = mennick_test::SampleBytes(row.sample);
    ASSERT_GT(file.size(), row.hole);
    const std::optional<FoundFile> kept = foundWithHoles(file, kAt, row.hole / 512, 1);
    ASSERT_TRUE(kept) << "the file is kept";
    if (row.whole) {
      EXPECT_EQ(kept->length, file.size()) << "found whole";
      EXPECT_FALSE(kept->cutShort);
    } else {
      EXPECT_EQ(kept->length, row.hole / 512 * 512 + 512) << "up to the hole's end";
      EXPECT_TRUE(kept->cutShort);
    }
  }
}

// A PDF updated once whose update begins in an unreadable sector: nothing
// tells whether the file ends at its first end marker, so it is kept to the
// hole's end and named cut, not named whole at the marker.
TEST(MennickEngine, APdfWhoseUpdateLiesInAnUnreadableSectorIsCutThere) {
  const std::string sample = mennick_test::SampleBytes("PDF-0.pdf");
  const size_t firstEnd = sample.find("%%EOF\n") + 6;  // the first revision's end
  ASSERT_LT(firstEnd, 8192u);
  ASSERT_NE(sample.find("%%EOF", firstEnd), std::string::npos) << "the sample has an update";
  // The update moves to the next sector, its offsets with it.
  const std::string pad(8192 - firstEnd, '\n');
  const auto tenDigits = [](uint64_t n) {
    const std::string digits = std::to_string(n);
    return std::string(10 - digits.size(), '0') + digits;
  };
  const size_t xref = sample.find("xref", firstEnd);
  const std::string pointer = "startxref\n" + std::to_string(xref) + "\n";
  std::string update = sample.substr(firstEnd);
  update.replace(update.find(tenDigits(firstEnd)), 10, tenDigits(firstEnd + pad.size()));
  update.replace(update.find(pointer), pointer.size(),
                 "startxref\n" + std::to_string(xref + pad.size()) + "\n");
  const std::string file = sample.substr(0, firstEnd) + pad + update;
  const std::optional<FoundFile> readable = foundWithHoles(file, 64 * 512, 0, 0);
  ASSERT_TRUE(readable);
  ASSERT_EQ(readable->length, file.size()) << "read whole, it is found whole";

  const std::optional<FoundFile> kept = foundWithHoles(file, 64 * 512, 8192 / 512, 1);
  ASSERT_TRUE(kept) << "the file is kept";
  EXPECT_TRUE(kept->cutShort);
  EXPECT_EQ(kept->length, 8192u + 512) << "up to the hole's end";
}

// A sector found unreadable is zeros to every later read, window or walk,
// without the disk being asked for it again, and its block counted once.
TEST(MennickEngine, AnUnreadableSectorIsNotReadAgain) {
  uint64_t badBlocks = 0;
  tovrin::UnreadableMap unreadable(512, [&](uint64_t total) { badBlocks = total; });
  mennick_test::MemoryDevice device(mennick_test::RandomBytes(1 << 20, 12), &unreadable);
  device.bad = {300};
  Source source(device, 64 * 1024);
  std::string bytes(4096, '\x7f');
  ASSERT_EQ(source.read(299 * 512, bytes.data(), bytes.size()), bytes.size());
  EXPECT_EQ(bytes.substr(512, 512), std::string(512, '\0'));
  EXPECT_EQ(bytes.substr(0, 512), device.bytes.substr(299 * 512, 512));
  const uint64_t failed = device.failedReads;
  EXPECT_GT(failed, 0u);
  for (int again = 0; again < 3; ++again)
    ASSERT_EQ(source.read(298 * 512, bytes.data(), bytes.size()), bytes.size());
  size_t available = 0;
  ASSERT_NE(source.window(290 * 512, 1, 1 << 20, available), nullptr);  // it holds sector 300
  EXPECT_EQ(device.failedReads, failed);
  EXPECT_EQ(badBlocks, 1u);
}

// Where a walk asks where an unreadable stretch ends, the stretch is read on
// in chunks, each bad sector at most twice, and not past the bound asked.
TEST(MennickEngine, WhereAnUnreadableStretchEndsIsReadInChunksUpToItsBound) {
  for (const uint64_t bound : {uint64_t{1} << 30, uint64_t{(1 << 20) + 200 * 1024}}) {
    SCOPED_TRACE(bound);
    mennick_test::MemoryDevice device(mennick_test::RandomBytes(4 << 20, 13));
    for (uint64_t sector = 2048; sector < 4096; ++sector) device.bad.insert(sector);  // 1-2 MiB
    Source source(device, 64 * 1024);
    std::string bytes(512, 'x');
    ASSERT_EQ(source.read((1 << 20) + 100, bytes.data(), bytes.size()), bytes.size());
    EXPECT_EQ(source.unreadableEnd((1 << 20) + 100, bound), std::min<uint64_t>(2 << 20, bound));
    EXPECT_FALSE(source.fatal());
    EXPECT_LE(device.mostFailedReadsOfASector().second, 2u);
    const uint64_t readTo = bound < (2 << 20) ? bound : (2 << 20) + 64 * 1024;
    for (const auto& [offset, count] : device.directReads()) EXPECT_LE(offset + count, readTo);
  }
}
