#include "ChainStorms.h"

#include "ByteFields.h"
#include "EbmlElements.h"
#include "IsoBoxes.h"
#include "MennickProcess.h"
#include "RiffChunks.h"
#include "TarHeaders.h"
#include "parsers/Crc32.h"
#include "parsers/OggCrc.h"
#include "parsers/XxHash32.h"

#include <bzlib.h>
#include <lzma.h>

#include <algorithm>
#include <stdexcept>

namespace mennick_test {

std::string ChainStormDisk(const ChainStorm& storm, uint64_t bytes) {
  std::string disk;
  disk.reserve(bytes);
  const uint64_t headsEnd = storm.record.empty() ? bytes : bytes / 2;
  while (disk.size() < headsEnd) {
    std::string head = storm.head(disk.size(), bytes);
    head.resize((head.size() + kStormSector - 1) / kStormSector * kStormSector, '\0');
    disk += head;
  }
  disk.resize(headsEnd, '\0');
  if (!storm.record.empty()) {
    disk += storm.chainStart;
    while (disk.size() < bytes) disk += storm.record;
  }
  disk.resize(bytes);
  return disk;
}

ChainStorm EverySector(const std::string& head) {
  return {[=](uint64_t, uint64_t) { return head; }, {}, {}};
}

uint32_t ToTheHalf(uint64_t at, uint64_t bytes, uint64_t headBytes) {
  return static_cast<uint32_t>(bytes / 2 - at - headBytes);
}

namespace {

std::string le64(uint64_t v) { return le32(uint32_t(v)) + le32(uint32_t(v >> 32)); }
std::string be16(uint16_t v) { return std::string{char(v >> 8), char(v)}; }
std::string be24(uint32_t v) { return be32(v).substr(1); }

uint32_t crc32Of(const std::string& bytes) {
  return mennick::Crc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A head's bytes and, at `relayAt` in its sector, a record of the format
// that leads `relay` bytes on: the relays of every sector make one chain
// from the first head to the disk's second half.
std::string withRelay(std::string head, uint64_t relayAt, const std::string& relay) {
  head.resize(relayAt, '\0');
  return head + relay;
}
// How far the relay at `relayAt` of the head at `at` leads: to the next
// sector's relay, or from the last head to the chain.
uint64_t relayLength(uint64_t at, uint64_t bytes, uint64_t relayAt) {
  return std::min<uint64_t>(kStormSector, bytes / 2 - at - relayAt);
}

// A "newc" cpio member named "a" with `size` bytes of data (its header and
// name take 112 bytes).
std::string cpioMember(uint64_t size) {
  char h[111];
  std::snprintf(h, sizeof h, "070701%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X", 1u,
                0100644u, 0u, 0u, 1u, 0u, static_cast<unsigned>(size), 0u, 0u, 0u, 0u, 2u, 0u);
  return std::string(h, 110) + std::string("a\0", 2);
}

// A RAR 5 variable-length number.
std::string rarNumber(uint64_t v) {
  std::string out;
  do {
    out += static_cast<char>((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
    v >>= 7;
  } while (v);
  return out;
}
// A RAR 5 block of `type` announcing `data` bytes after it (none: no data area).
std::string rarBlock(uint64_t type, uint64_t data) {
  const std::string header =
      rarNumber(type) + (data ? rarNumber(2) + rarNumber(data) : rarNumber(0));
  const std::string sized = rarNumber(header.size()) + header;
  return le32(crc32Of(sized)) + sized;
}
// A RAR 5 block whose data runs `length` bytes from the block's start on.
std::string rarBlockSpanning(uint64_t length) {
  for (uint64_t data = length;; --data) {
    const std::string block = rarBlock(2, data);
    if (block.size() + data == length) return block;
    if (block.size() + data < length) throw std::logic_error("no RAR block spans that");
  }
}

// An LZ4 frame's head whose first block, stored as it is, runs `length`
// bytes from the frame's start; a block of one byte.
std::string lz4Head(uint64_t length) {
  const uint8_t descriptor[] = {0x40, 0x70};
  return le32(0x184D2204) + "\x40\x70" +
         std::string(1, char(mennick::XxHash32(descriptor, 2, 0) >> 8)) +
         le32(0x80000000u | static_cast<uint32_t>(length - 11));
}
const std::string kLz4Block = le32(0x80000001u) + "x";

// A ZSTD raw block that runs `length` bytes from its start, not the last.
std::string zstdBlock(uint64_t length) {
  return le32(static_cast<uint32_t>(length - 3) << 3).substr(0, 3);
}
// A ZSTD frame's head, its first block leading to `relayAt`.
std::string zstdHead(uint64_t relayAt) {
  return le32(0xFD2FB528) + std::string("\x20\x00", 2) + zstdBlock(relayAt - 6);
}

// A GZIP member's head whose first stored block leads to `relayAt`; a
// stored block (not the last) of `length` bytes in all.
std::string gzipStoredBlock(uint64_t length) {
  const auto bytes = static_cast<uint16_t>(length - 5);
  return std::string(1, '\0') + le16(bytes) + le16(static_cast<uint16_t>(~bytes));
}
std::string gzipHead(uint64_t relayAt) {
  return std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10) +
         gzipStoredBlock(relayAt - 10);
}

// An XZ stream's head (no check) and its block's head (LZMA2), its first
// chunk stored as it is and leading to `relayAt`; a stored chunk of
// `length` bytes in all.
std::string lzma2StoredChunk(uint64_t length, bool first = false) {
  return std::string(1, first ? '\x01' : '\x02') + be16(static_cast<uint16_t>(length - 4));
}
std::string xzHead(uint64_t relayAt) {
  const std::string flags(2, '\0');
  const std::string block("\x02\x00\x21\x01\x00\x00\x00\x00", 8);
  const std::string head = "\xFD" + std::string("7zXZ") + std::string(1, '\0') + flags +
                           le32(crc32Of(flags)) + block + le32(crc32Of(block));
  return head + lzma2StoredChunk(relayAt - head.size(), true);
}

// The first sector of a BZIP2 stream whose one block holds 200 KB.
std::string bzip2Head() {
  const std::string data = RandomBytes(200000, 68);
  std::string out(data.size() * 2, '\0');
  auto written = static_cast<unsigned>(out.size());
  BZ2_bzBuffToBuffCompress(out.data(), &written, const_cast<char*>(data.data()),
                           static_cast<unsigned>(data.size()), 9, 0, 0);
  return out.substr(0, kStormSector);
}

// A BZIP2 stream of one block of 900,000 zeros: a few dozen bytes that
// decode to the largest block.
std::string bzip2Expanding() {
  std::string data(900000, '\0'), out(4096, '\0');
  auto written = static_cast<unsigned>(out.size());
  BZ2_bzBuffToBuffCompress(out.data(), &written, data.data(), static_cast<unsigned>(data.size()), 9,
                           0, 0);
  return out.substr(0, written);
}

// A 7-Zip start header that names a closing header of `size` bytes
// `offset` bytes past it (its sum left wrong: the walk sums it all first).
std::string sevenZipHead(uint64_t offset, uint64_t size) {
  const std::string numbers = le64(offset) + le64(size) + le32(0);
  return std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8) + le32(crc32Of(numbers)) + numbers;
}

// The frames of a FLAC stream: one mono constant subframe of 192 samples.
std::string flacFrame() {
  const auto crc8 = [](const std::string& p) {
    uint8_t crc = 0;
    for (char ch : p) {
      crc ^= static_cast<uint8_t>(ch);
      for (int k = 0; k < 8; ++k) crc = static_cast<uint8_t>(crc & 0x80 ? crc << 1 ^ 7 : crc << 1);
    }
    return crc;
  };
  const auto crc16 = [](const std::string& p) {
    uint16_t crc = 0;
    for (char ch : p) {
      crc ^= static_cast<uint16_t>(static_cast<uint8_t>(ch) << 8);
      for (int k = 0; k < 8; ++k)
        crc = static_cast<uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x8005 : crc << 1);
    }
    return crc;
  };
  std::string frame("\xFF\xF8\x10\x02\x00", 5);
  frame += static_cast<char>(crc8(frame));
  frame += std::string(2, '\0');  // a constant subframe of the value 0 (8 bits)
  return frame + be16(crc16(frame));
}
// A FLAC's head: its stream information (of more samples than any disk's
// frames hold), then padding up to its frames.
std::string flacHead(uint64_t toFrames) {
  const std::string info = be16(192) + be16(192) + std::string(6, '\0') +
                           std::string("\x0A\xC4\x40\x70", 4) + std::string(4, '\xFF') +
                           std::string(16, '\0');
  return "fLaC" + std::string("\x00\x00\x00\x22", 4) + info + std::string(1, '\x81') +
         be24(static_cast<uint32_t>(toFrames - 42 - 4));
}

// JPEG: a comment segment that leads `length` bytes on from its start.
std::string jpegComment(uint64_t length) {
  return "\xFF\xFE" + be16(static_cast<uint16_t>(length - 2));
}
// A progressive picture's frame and scan headers.
const std::string kProgressiveScan =
    "\xFF\xC2" + be16(11) + std::string("\x08\x00\x10\x00\x10\x01\x01\x11\x00", 9) + "\xFF\xDA" +
    be16(8) + std::string("\x01\x01\x00\x00\x00\x00", 6);

// A big-endian TIFF head whose one directory names 63 sub-images at
// `toDirectories` bytes past it and on, 12 bytes apart.
std::string tiffSubImages(uint64_t toDirectories) {
  std::string head = "MM" + std::string(1, '\0') + "*" + be32(8) + be16(1) + be16(330) + be16(4) +
                     be32(63) + be32(26) + be32(0);
  for (uint32_t k = 0; k < 63; ++k) head += be32(static_cast<uint32_t>(toDirectories + 12 * k));
  return head;
}
// Entries that make a directory of 4,095 entries begin 10 bytes into each:
// each entry's last two bytes are the next one's count, and its first four,
// read as the offset of a next directory, name the head's own (8).
const std::string kTiffEntry = be16(0) + be16(8) + be32(1) + be32(0x0FFF);

// A RealMedia head: its header, properties and a data chunk of endless
// packets, the first leading to `relayAt`.
std::string realMediaHead(uint64_t relayAt) {
  const std::string head = ".RMF" + be32(18) + std::string(10, '\0') + "PROP" + be32(10) +
                           std::string(2, '\0') + "DATA" + be32(18) + std::string(2, '\0') +
                           be32(0xFFFFFFFF) + be32(0);
  return head + std::string(2, '\0') + be16(static_cast<uint16_t>(relayAt - head.size()));
}
std::string realMediaPacket(uint64_t length) {
  return std::string(2, '\0') + be16(static_cast<uint16_t>(length));
}

std::string tiffEntry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  return le16(tag) + le16(type) + le32(count) + le32(value);
}

std::string pngChunk(const std::string& type, uint32_t length, const std::string& data = "") {
  const std::string summed = type + data;
  return be32(length) + summed + (data.size() == length ? be32(crc32Of(summed)) : "");
}
const std::string kPngHead =
    "\x89PNG\r\n\x1A\n" +
    pngChunk("IHDR", 13, be32(1) + be32(1) + std::string("\x08\x00\x00\x00\x00", 5));

// An ID3v2 tag's head whose size runs `size` bytes past it.
std::string id3Head(uint32_t size) {
  const char syncSafe[] = {char(size >> 21 & 0x7F), char(size >> 14 & 0x7F), char(size >> 7 & 0x7F),
                           char(size & 0x7F)};
  return "ID3\x03" + std::string(2, '\0') + std::string(syncSafe, 4);
}

// An ASF object's head: its GUID and its size.
std::string asfObject(const std::string& guid, uint64_t size) { return guid + le64(size); }
const std::string kAsfHeader("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C",
                             16);
const std::string kAsfData("\x36\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
const std::string kAsfSimpleIndex(
    "\x90\x08\x00\x33\xB1\xE5\xCF\x11\x89\xF4\x00\xA0\xC9\x03\x49\xCB", 16);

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
  head.resize(kStormSector, '\0');
  return head;
}

// An empty RealMedia content description chunk, and a file's head up to one.
const std::string kRealMediaChunk = "CONT" + be32(10) + std::string(2, '\0');
const std::string kRealMediaHead =
    ".RMF" + be32(18) + std::string(10, '\0') + "PROP" + be32(10) + std::string(2, '\0');

// A capture's head whose first record runs to the next head's.
std::string pcapHead() {
  std::string head = le32(0xA1B2C3D4) + le16(2) + le16(4) + std::string(8, '\0') + le32(0) +
                     le32(1) + le32(0) + le32(0) + le32(kStormSector - 16) +
                     le32(kStormSector - 16);
  head.resize(kStormSector, '\0');
  return head;
}

// A Flash video of one sector: its header, one audio tag and the tag's back pointer.
const std::string kFlashVideo = "FLV\x01\x05" + be32(9) + be32(0) + "\x08" + be24(484) +
                                std::string(7, '\0') + std::string(484, '\x2A') + be32(495);

// Where the container of the head at `at` ends: a record of `record` bytes
// before the one of the head before it, from the disk's end on.
uint64_t endApart(uint64_t at, uint64_t bytes, uint64_t record) {
  return bytes - at / kStormSector * record;
}

// A Compound File's head whose allocation table's sectors lie at the
// disk's half, 16 of them.
std::string compoundHead(uint64_t toChain) {
  std::string h(512, '\0');
  h.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  h.replace(0x1A, 6, le16(3) + le16(0xFFFE) + le16(9));
  h.replace(0x2C, 4, le32(16));
  h.replace(0x44, 4, le32(0xFFFFFFFE));
  for (uint32_t i = 0; i < 16; ++i)
    h.replace(0x4C + 4 * i, 4, le32(static_cast<uint32_t>(toChain / 512 - 1 + i)));
  return h;
}

// A 64-bit ELF head whose section table, of as many entries as the disk's
// half holds, lies at the half.
std::string elfHead(uint64_t toChain, uint64_t bytes) {
  std::string h(
      "\x7F"
      "ELF\x02\x01\x01",
      7);
  h.resize(16, '\0');
  h += le16(1) + le16(62) + le32(1) + le64(0) + le64(0) + le64(toChain) + le32(0) + le16(64) +
       le16(56) + le16(0) + le16(64) +
       le16(static_cast<uint16_t>(std::min<uint64_t>(0xFFFF, bytes / 2 / 64))) + le16(0);
  return h;
}

// A Photoshop document's head of one channel of 300,000 rows, coded by
// runs, whose colour data runs to the disk's half, where its other sections
// and its rows' byte counts lie.
std::string photoshopHead(uint64_t toChain) {
  return "8BPS" + be16(1) + std::string(6, '\0') + be16(1) + be32(300000) + be32(1) + be16(8) +
         be16(3) + be32(static_cast<uint32_t>(toChain - 30));
}
const std::string kPhotoshopSections = be32(0) + be32(0) + be16(1);

// An Ogg page that begins a stream, 512 bytes in all.
std::string oggPage() {
  std::string page = "OggS" + std::string(1, '\0') + "\x02" + std::string(8, '\0') + le32(7) +
                     le32(0) + le32(0) + "\x02\xFF\xE4" + std::string(483, 'x');
  const uint32_t crc =
      mennick::OggPageCrc(reinterpret_cast<const uint8_t*>(page.data()), page.size());
  page.replace(22, 4, le32(crc));
  return page;
}

// A database of one page of 512 bytes, a table's leaf.
std::string databasePage() {
  std::string h = "SQLite format 3" + std::string(1, '\0') + be16(512) + "\x01\x01" +
                  std::string(1, '\0') + "\x40\x20\x20" + be32(1) + be32(1);
  h.resize(92, '\0');
  h += be32(1) + be32(3046000) + std::string(1, '\x0D') + std::string(4, '\0') + be16(400) +
       std::string(1, '\0');
  h.resize(512, '\0');
  return h;
}

// A sector of text that opens as `head` does.
std::string text(const std::string& head) {
  std::string sector = head;
  sector.resize(kStormSector, 'a');
  return sector;
}

constexpr uint64_t kRelayAt = 256;

std::map<std::string, ChainStorm> parserChainStorms() {
  return {
      // members whose data leads over the heads after them to a run of members
      {"tar",
       {[](uint64_t at, uint64_t bytes) { return TarHeader(ToTheHalf(at, bytes, 512)); },
        TarHeader(0),
        {}}},
      {"cpio",
       {[](uint64_t at, uint64_t bytes) { return cpioMember(ToTheHalf(at, bytes, 112)); },
        cpioMember(0),
        {}}},
      // chunks of a kind players skip
      {"midi",
       {[](uint64_t at, uint64_t bytes) {
          return "MThd" + be32(6) + be16(1) + be16(0xFFFF) + be16(96) + "XFIL" +
                 be32(ToTheHalf(at, bytes, 22));
        },
        "XFIL" + be32(0),
        {}}},
      // a long tag, then frames shown
      {"swf",
       {[](uint64_t at, uint64_t bytes) {
          return "FWS\x0A" + le32(static_cast<uint32_t>(bytes - at)) + std::string(5, '\0') +
                 le16(1 << 6 | 0x3F) + le32(ToTheHalf(at, bytes, 19));
        },
        le16(1 << 6),
        {}}},
      {"flac",
       {[](uint64_t at, uint64_t bytes) { return flacHead(ToTheHalf(at, bytes, 0)); },
        flacFrame(),
        {}}},
      {"rar",
       {[](uint64_t at, uint64_t bytes) {
          return "Rar!\x1A\x07\x01" + std::string(1, '\0') +
                 rarBlockSpanning(ToTheHalf(at, bytes, 8));
        },
        rarBlock(3, 0),
        {}}},
      // a frame's blocks, the last never coming
      {"lz4",
       {[](uint64_t at, uint64_t bytes) { return lz4Head(ToTheHalf(at, bytes, 0)); },
        kLz4Block,
        {}}},
      {"zstd",
       {[](uint64_t at, uint64_t bytes) {
          return withRelay(zstdHead(kRelayAt), kRelayAt,
                           zstdBlock(relayLength(at, bytes, kRelayAt)));
        },
        zstdBlock(4) + "x",
        {}}},
      {"gzip",
       {[](uint64_t at, uint64_t bytes) {
          return withRelay(gzipHead(kRelayAt), kRelayAt,
                           gzipStoredBlock(relayLength(at, bytes, kRelayAt)));
        },
        gzipStoredBlock(6) + "x",
        {}}},
      {"xz",
       {[](uint64_t at, uint64_t bytes) {
          return withRelay(xzHead(kRelayAt), kRelayAt,
                           lzma2StoredChunk(relayLength(at, bytes, kRelayAt)));
        },
        lzma2StoredChunk(4) + "x",
        {}}},
      // a stream's first sector, whose block the next heads cut
      {"bzip2", EverySector(bzip2Head())},
      // a closing header summed over the whole second half
      {"7z",
       {[](uint64_t at, uint64_t bytes) {
          return sevenZipHead(ToTheHalf(at, bytes, 32), bytes / 2);
        },
        std::string(1, '\1'),
        {}}},
      // a data chunk's packets, one at the same place in every sector
      {"rm",
       {[](uint64_t at, uint64_t bytes) {
          return withRelay(realMediaHead(kRelayAt), kRelayAt,
                           realMediaPacket(relayLength(at, bytes, kRelayAt)));
        },
        realMediaPacket(12) + std::string(8, '\0'),
        {}}},
      // revisions, each after the one before
      {"pdf",
       {[](uint64_t, uint64_t) { return std::string("%PDF-1.4\n"); },
        "startxref\n0\n%%EOF\nxref\n",
        {}}},
      // comment segments, one at the same place in every sector, to one
      // progressive scan's data
      {"jpeg",
       {[](uint64_t at, uint64_t bytes) {
          return withRelay("\xFF\xD8" + jpegComment(kRelayAt - 2), kRelayAt,
                           jpegComment(relayLength(at, bytes, kRelayAt)));
        },
        "\x12\x34\x56\x78", kProgressiveScan}},
      // 63 sub-images of 4,095 entries each, shared by every head
      {"tiff",
       {[](uint64_t at, uint64_t bytes) { return tiffSubImages(ToTheHalf(at, bytes, 0) + 10); },
        kTiffEntry,
        {}}},
      // the chunks of a movie list
      {"riff",
       {[](uint64_t at, uint64_t bytes) { return AviHead(at, bytes / 2, bytes, bytes); },
        RiffChunk("JUNK", ""),
        {}}},
      // the elements of a segment
      {"matroska",
       {[](uint64_t at, uint64_t bytes) { return MatroskaSegmentHead(at, bytes / 2, bytes); },
        "\xEC\x80",
        {}}},
      {"zip",
       {[](uint64_t at, uint64_t bytes) {
          const uint32_t size = ToTheHalf(at, bytes, 31);
          return "PK\x03\x04" + std::string(10, '\0') + le32(0) + le32(size) + le32(size) +
                 le16(1) + le16(0) + "a";
        },
        "PK\x03\x04" + std::string(22, '\0') + le16(1) + le16(0) + "a",
        {}}},
      {"isomedia",
       {[](uint64_t at, uint64_t bytes) {
          const std::string head =
              IsoBox("ftyp", "isom" + be32(0) + "isom") + IsoBox("moov", MovieHeader(0));
          return head + be32(ToTheHalf(at, bytes, head.size())) + "free";
        },
        be32(8) + "free",
        {}}},
      {"png",
       {[](uint64_t at, uint64_t bytes) {
          return kPngHead + pngChunk("tEXt", ToTheHalf(at, bytes, kPngHead.size() + 12));
        },
        pngChunk("tEXt", 0),
        {}}},
      // frames past a tag
      {"mp3",
       {[](uint64_t at, uint64_t bytes) { return id3Head(ToTheHalf(at, bytes, 10)); },
        Mp3Frame(),
        {}}},
      {"aiff",
       {[](uint64_t at, uint64_t bytes) {
          const std::string form = "FORM" + be32(static_cast<uint32_t>(bytes - at - 8)) + "AIFF" +
                                   "COMM" + be32(18) + std::string(18, '\1');
          return form + "SSND" + be32(ToTheHalf(at, bytes, form.size() + 8));
        },
        "APPL" + be32(0),
        {}}},
      {"djvu",
       {[](uint64_t at, uint64_t bytes) {
          return "AT&TFORM" + be32(static_cast<uint32_t>(bytes - at - 12)) + "DJVU" + "INFO" +
                 be32(ToTheHalf(at, bytes, 24));
        },
        "INCL" + be32(0),
        {}}},
      {"icns",
       {[](uint64_t at, uint64_t bytes) {
          return "icns" + be32(static_cast<uint32_t>(bytes - at)) + "ic08" +
                 be32(ToTheHalf(at, bytes, 8));
        },
        "ic07" + be32(8),
        {}}},
      {"caf",
       {[](uint64_t at, uint64_t bytes) {
          const std::string head = std::string("caff\0\1\0\0desc", 12) + be64(32) +
                                   std::string(32, '\1') + "data" + be64(4) + std::string(4, '\0');
          return head + "free" + be64(ToTheHalf(at, bytes, head.size() + 12));
        },
        "free" + be64(0),
        {}}},
      {"asf",
       {[](uint64_t at, uint64_t bytes) {
          return asfObject(kAsfHeader, 30) + std::string(6, '\0') +
                 asfObject(kAsfData, ToTheHalf(at, bytes, 30));
        },
        asfObject(kAsfSimpleIndex, 24),
        {}}},
      {"blend",
       {[](uint64_t at, uint64_t bytes) {
          return "BLENDER_v279DATA" + le32(ToTheHalf(at, bytes, 12 + 20)) + std::string(12, '\0');
        },
        "DATA" + std::string(16, '\0'),
        {}}},
      {"wv", EverySector(kWavPackBlock)},
      {"jp2",
       {[](uint64_t at, uint64_t bytes) {
          const std::string head = be32(12) + "jP  \r\n\x87\n" + be32(20) + "ftypjp2 " + be32(0) +
                                   "jp2 " + be32(8) + "jp2h";
          return head + be32(ToTheHalf(at, bytes, head.size())) + "free";
        },
        be32(8) + "free",
        {}}},
      // each head's first record runs to the next head's first record
      {"pcap", EverySector(pcapHead())},
      // one chain of sub-blocks without end through every head's comment
      {"gif", EverySector(gifHead('\xFF'))},
      // every head's one table is the second half, its checksum wrong
      {"sfnt",
       {[](uint64_t at, uint64_t bytes) {
          // one table: its search fields 16, 0, 0
          return be32(0x00010000) + be32(0x00010010) + be32(0) + "abcd" + be32(1) +
                 be32(ToTheHalf(at, bytes, 0)) + be32(static_cast<uint32_t>(bytes / 2));
        },
        std::string(4, '\0'),
        {}}},
      {"flv", EverySector(kFlashVideo)},
      // an allocation table of 16 sectors at the half
      {"ole2",
       {[](uint64_t at, uint64_t bytes) { return compoundHead(ToTheHalf(at, bytes, 0)); },
        le32(0xFFFFFFFF),
        {}}},
      // a section table as long as the half
      {"elf",
       {[](uint64_t at, uint64_t bytes) { return elfHead(ToTheHalf(at, bytes, 0), bytes); },
        std::string(64, '\0'),
        {}}},
      // the row counts of a picture's runs
      {"psd",
       {[](uint64_t at, uint64_t bytes) { return photoshopHead(ToTheHalf(at, bytes, 0)); }, be16(1),
        kPhotoshopSections}},
      // a preview that each head places at the half
      {"raf",
       {[](uint64_t at, uint64_t bytes) {
          std::string head = "FUJIFILMCCD-RAW ";
          head.resize(0x54, '\0');
          for (int i = 0; i < 3; ++i) head += be32(ToTheHalf(at, bytes, 0)) + be32(2);
          return head;
        },
        "\xFF\xD8",
        {}}},
      // a heap that never closes, searched to the disk's end
      {"crw", EverySector("II" + le32(26) + "HEAPCCDR")},
      // heads of one sector each, of formats whose walks read their own few structures
      {"ogg", EverySector(oggPage())},
      {"sqlite", EverySector(databasePage())},
      {"bmp", EverySector("BM" + le32(510) + le32(0) + le32(54) + le32(40) + le32(1) + le32(114) +
                          le16(1) + le16(24) + std::string(24, '\0'))},
      {"adts",
       EverySector(std::string("\xFF\xF1\x0C\x80\x10\x1F\xFC", 7) + std::string(121, '\0'))},
      {"mpegps",
       EverySector(std::string("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01\x01\x89\xC3\xF8", 14) +
                   std::string("\x00\x00\x01\xE0", 4) + be16(492) + std::string(492, '\xFF'))},
      {"mpegts", EverySector(std::string("\x47\x40\x00\x10", 4) + std::string(184, '\xFF') +
                             std::string("\x47\x40\x00\x10", 4) + std::string(184, '\xFF'))},
      {"netpbm", EverySector("P5\n1 1\n255\n" + std::string(1, '\x80'))},
      {"ico", EverySector(le16(0) + le16(1) + le16(1) + std::string("\x01\x01\x00\x00", 4) +
                          le16(1) + le16(32) + le32(48) + le32(22) + le32(40) + le32(1) + le32(2) +
                          le16(1) + le16(32) + std::string(24, '\0') + std::string(8, '\0'))},
      {"pe", EverySector("MZ" + std::string(58, '\0') + le32(64) + "PE" + std::string(2, '\0') +
                         le16(0x14C) + le16(1) + std::string(12, '\0') + le16(224) + le16(0x102) +
                         le16(0x10B) + std::string(222, '\0'))},
      {"woff", EverySector("wOFF" + be32(0x00010000) + be32(68) + be16(1) + be16(0) +
                           std::string(28, '\0') + "abcd" + be32(64) + be32(4) + be32(4) + be32(0) +
                           std::string(4, '\0'))},
      {"dsf", EverySector("DSD " + le64(28) + le64(1 << 20) + le64(0) + "fmt " + le64(52))},
      {"ape", EverySector("MAC " + le16(3990) + std::string(46, '\0'))},
      {"lzip", EverySector("LZIP\x01\x0C" + std::string(64, '\0'))},
      {"luks", EverySector("LUKS\xBA\xBE" + be16(1) + std::string(200, '\0'))},
      {"vdi", EverySector(std::string(64, '\0') + le32(0xBEDA107F) + le32(0x00010001) +
                          std::string(100, '\0'))},
      {"qcow2", EverySector("QFI\xFB" + be32(3) + std::string(96, '\0'))},
      {"vmdk", EverySector("KDMV" + le32(1) + le32(3) + le64(2048) + le64(128) + le64(1) + le64(0) +
                           std::string(40, '\0'))},
      {"vhd", EverySector("conectix" + be32(2) + be32(0x00010000) + be64(0xFFFFFFFFFFFFFFFF) +
                          std::string(40, '\0'))},
      {"dmg", EverySector("koly" + be32(4) + be32(512) + std::string(200, '\0'))},
      {"fits", EverySector(text("SIMPLE  =                    T"))},
      {"dwg", EverySector("AC1015" + std::string(64, '\0'))},
      {"bplist", EverySector("bplist00" + std::string(1, '\x08') + std::string(40, '\0'))},
      {"torrent", EverySector(text("d8:announce3:abce"))},
      {"pcapng", EverySector(le32(0x0A0D0D0A) + le32(28) + le32(0x1A2B3C4D) + le16(1) + le16(0) +
                             le64(0xFFFFFFFFFFFFFFFF) + le32(28))},
      {"deb", EverySector("!<arch>\ndebian-binary   0           0     0     100644  4         `\n"
                          "2.0\n")},
      {"rpm", EverySector("\xED\xAB\xEE\xDB\x03\x00" + std::string(90, '\0'))},
      {"cab", EverySector("MSCF" + le32(0) + le32(512) + le32(0) + le32(44) + le32(0) +
                          std::string("\x03\x01", 2) + le16(1) + le16(1) + std::string(10, '\0'))},
      {"iso9660",
       {[](uint64_t, uint64_t) {
          std::string head(32768, '\0');
          return head +
                 "\x01"
                 "CD001\x01" +
                 std::string(2041, '\0');
        },
        std::string(512, '\0'),
        {}}},
      {"x3f", EverySector("FOVb" + le32(0x00020002) + std::string(100, '\0'))},
      {"indd",
       EverySector(
           std::string("\x06\x06\xED\xF5\xD8\x1D\x46\xE5\xBD\x31\xEF\xE7\xFE\x74\xB7\x1D", 16) +
           "DOCUMENT" + std::string(100, '\0'))},
      {"pst", EverySector("!BDN" + le32(0) + "SM" + le16(23) + std::string(100, '\0'))},
      {"mobi", EverySector(std::string(60, 'a') + "BOOKMOBI" + std::string(20, '\0'))},
      {"access", EverySector(std::string("\x00\x01\x00\x00", 4) + "Standard Jet DB" +
                             std::string(100, '\0'))},
      {"xcf", EverySector("gimp xcf file" + std::string(1, '\0') + be32(1) + be32(1) + be32(0) +
                          std::string(16, '\0'))},
      // text that runs through the disk, never closed
      {"rtf", {[](uint64_t, uint64_t) { return text("{\\rtf1 "); }, "a", {}}},
      {"mbox", {[](uint64_t, uint64_t) { return text("From a\nB: c\n"); }, "a", {}}},
      {"html", {[](uint64_t, uint64_t) { return text("<html>"); }, "a", {}}},
      {"xml", {[](uint64_t, uint64_t) { return text("<?xml version=\"1.0\"?><r>"); }, "a", {}}},
      {"script", {[](uint64_t, uint64_t) { return text("#!/bin/sh\n"); }, "a\n", {}}},
      {"eps", {[](uint64_t, uint64_t) { return text("%!PS-Adobe-3.0 EPSF-3.0\n"); }, "a", {}}},
      {"eml",
       {[](uint64_t, uint64_t) { return text("Received: a\nFrom: b\nDate: c\n\n"); }, "a\n", {}}},
  };
}

}  // namespace

const std::map<std::string, ChainStorm>& ParserChainStorms() {
  static const std::map<std::string, ChainStorm> storms = parserChainStorms();
  return storms;
}

std::string TiffStrips(uint32_t count, uint32_t offsetsAt, uint32_t lengthsAt) {
  return "II*" + std::string(1, '\0') + le32(8) + le16(2) + tiffEntry(273, 4, count, offsetsAt) +
         tiffEntry(279, 4, count, lengthsAt) + le32(0);
}

std::string Mp3Frame() { return "\xFF\xFB\x14\xC4" + std::string(92, '\0'); }

std::string SoundFormat() {
  return le16(1) + le16(1) + le32(8000) + le32(8000) + le16(1) + le16(8);
}

std::string AviHead(uint64_t at, uint64_t chainAt, uint64_t riffEnd, uint64_t movieEnd) {
  const uint64_t movie = at + 12 + AviHeaderList().size(), frame = movie + 12;
  return "RIFF" + le32(static_cast<uint32_t>(riffEnd - at - 8)) + "AVI " + AviHeaderList() +
         "LIST" + le32(static_cast<uint32_t>(movieEnd - movie - 8)) + "movi" + "00dc" +
         le32(static_cast<uint32_t>(chainAt - frame - 8));
}

std::string MatroskaSegmentHead(uint64_t at, uint64_t chainAt, uint64_t segmentEnd) {
  const std::string header = EbmlHeader("matroska");
  const uint64_t body = at + header.size() + 12;
  return header + SegmentHead(segmentEnd - body) + EbmlElement("\xEC", chainAt - body - 9);
}

std::string MatroskaClusterHead(uint64_t at, uint64_t chainAt, uint64_t segmentEnd,
                                uint64_t clusterEnd) {
  const std::string header = EbmlHeader("matroska");
  const uint64_t body = at + header.size() + 12, clusterBody = body + 12;
  return header + SegmentHead(segmentEnd - body) +
         EbmlElement("\x1F\x43\xB6\x75", clusterEnd - clusterBody) +
         EbmlElement("\xA3", chainAt - clusterBody - 9);
}

std::vector<StormRow> ChainStormRows() {
  const auto parser = [](const std::string& name) { return ParserChainStorms().at(name); };
  const auto chain = [](const std::string& record,
                        std::function<std::string(uint64_t at, uint64_t bytes)> head) {
    return ChainStorm{std::move(head), record, {}};
  };
  return {
      {"AviMovieList", parser("riff")},
      {"MatroskaSegment", parser("matroska")},
      {"MatroskaCluster", chain("\xEC\x80",
                                [](uint64_t at, uint64_t bytes) {
                                  return MatroskaClusterHead(at, bytes / 2, bytes, bytes);
                                })},
      {"ZipLocalRecords", parser("zip")},
      {"IsoMediaTopLevelBoxes", parser("isomedia")},
      {"PngChunksPastATextChunk", parser("png")},
      {"PngChunksPastAnImageDataChunk",
       chain(pngChunk("IDAT", 0),
             [](uint64_t at, uint64_t bytes) {
               return kPngHead + pngChunk("IDAT", ToTheHalf(at, bytes, kPngHead.size() + 12));
             })},
      {"Mp3FramesPastAnId3v2Tag", parser("mp3")},
      {"Mp3FramesAlone", EverySector(Mp3Frame())},
      // the strip offsets and lengths of every head: the same two arrays
      {"TiffStripArrays", chain(std::string(4, '\0'),
                                [](uint64_t at, uint64_t bytes) {
                                  const auto count = static_cast<uint32_t>(bytes / 16);
                                  return TiffStrips(count, ToTheHalf(at, bytes, 0),
                                                    ToTheHalf(at, bytes, 0) + 4 * count);
                                })},
      {"AiffChunks", parser("aiff")},
      {"DjvuChunks", parser("djvu")},
      {"IcnsIcons", parser("icns")},
      {"CafChunks", parser("caf")},
      // audio data that runs on to the first sector of zeros
      {"CafAudioToZeros", chain("\1",
                                [](uint64_t, uint64_t) {
                                  return std::string("caff\0\1\0\0desc", 12) + be64(32) +
                                         std::string(32, '\1') + "data" + be64(UINT64_MAX) +
                                         std::string(4, '\0') + std::string(64, '\1');
                                })},
      {"AsfObjects", parser("asf")},
      {"BlendBlocks", parser("blend")},
      // every head's header object as long as half the disk (1 MiB and 4 MiB)
      {"AsfHeaderObjects",
       {[](uint64_t, uint64_t bytes) { return asfObject(kAsfHeader, bytes / 2); }, {}, {}}},
      {"WavChunks", chain(RiffChunk("JUNK", ""),
                          [](uint64_t at, uint64_t bytes) {
                            const std::string head = "RIFF" +
                                                     le32(static_cast<uint32_t>(bytes - at - 8)) +
                                                     "WAVE" + RiffChunk("fmt ", SoundFormat());
                            return head + "data" + le32(ToTheHalf(at, bytes, head.size() + 8));
                          })},
      {"WebpChunks", chain(RiffChunk("XMP ", ""),
                           [](uint64_t at, uint64_t bytes) {
                             const std::string head =
                                 "RIFF" + le32(static_cast<uint32_t>(bytes - at - 8)) + "WEBP" +
                                 RiffChunk("VP8X", std::string(10, '\0'));
                             return head + "EXIF" + le32(ToTheHalf(at, bytes, head.size() + 8));
                           })},
      {"WavPackBlocks", parser("wv")},
      {"Jp2Boxes", parser("jp2")},
      {"PcapRecords", parser("pcap")},
      {"GifSubBlocks", parser("gif")},
      // every head's comment ends where the next head's begins
      {"GifBlocks", EverySector(gifHead('\xFC'))},
      {"SfntTables", parser("sfnt")},
      {"RealMediaChunks", chain(kRealMediaChunk,
                                [](uint64_t at, uint64_t bytes) {
                                  return kRealMediaHead + "CONT" +
                                         be32(ToTheHalf(at, bytes, kRealMediaHead.size())) +
                                         std::string(2, '\0');
                                })},
      // the families whose walks shared nothing, each by its parser's storm
      {"TarMembersOverOneAnother", parser("tar")},
      {"CpioMembers", parser("cpio")},
      {"MidiChunks", parser("midi")},
      {"SwfTags", parser("swf")},
      {"FlacFrames", parser("flac")},
      {"RarBlocks", parser("rar")},
      {"Lz4Frames", parser("lz4")},
      {"ZstdFrames", parser("zstd")},
      {"XzStreams", parser("xz")},
      {"GzipMembersOfStoredBlocks", parser("gzip")},
      {"Bzip2Streams", parser("bzip2")},
      // whole streams, one at every sector, each decoding to 900,000 bytes
      {"Bzip2StreamsThatExpandToABlock", EverySector(bzip2Expanding())},
      {"SevenZipClosingHeaderSums", parser("7z")},
      {"RealMediaPackets", parser("rm")},
      {"PdfRevisions", parser("pdf")},
      {"ProgressiveJpegScanData", parser("jpeg")},
      {"TiffSubImages", parser("tiff")},
      // containers that end at different bytes of one chain
      {"MatroskaSegmentsEndingApart", chain("\xEC\x80",
                                            [](uint64_t at, uint64_t bytes) {
                                              return MatroskaSegmentHead(at, bytes / 2,
                                                                         endApart(at, bytes, 2));
                                            })},
      {"MatroskaClustersEndingApart", chain("\xEC\x80",
                                            [](uint64_t at, uint64_t bytes) {
                                              return MatroskaClusterHead(at, bytes / 2, bytes,
                                                                         endApart(at, bytes, 2));
                                            })},
      {"AviMovieListsEndingApart", chain(RiffChunk("JUNK", ""),
                                         [](uint64_t at, uint64_t bytes) {
                                           return AviHead(at, bytes / 2, bytes,
                                                          endApart(at, bytes, 8));
                                         })},
      // strip arrays of one place whose counts differ
      {"TiffStripArraysOfDifferentCounts",
       chain(std::string(4, '\0'),
             [](uint64_t at, uint64_t bytes) {
               const auto most = static_cast<uint32_t>(bytes / 16);
               const auto count = static_cast<uint32_t>(most - at / kStormSector);
               return TiffStrips(count, ToTheHalf(at, bytes, 0),
                                 ToTheHalf(at, bytes, 0) + 4 * most);
             })},
      // whole videos, one at every sector, written byte by byte
      {"FlashVideosByteByByte", parser("flv"), "111111"},
  };
}

}  // namespace mennick_test
