#include "ChainStorms.h"

#include "ByteFields.h"
#include "EbmlElements.h"
#include "IsoBoxes.h"
#include "MennickProcess.h"
#include "RiffChunks.h"
#include "TarHeaders.h"
#include "parsers/Crc32.h"
#include "parsers/XxHash32.h"

#include <bzlib.h>
#include <lzma.h>

#include <algorithm>
#include <stdexcept>

namespace mennick_test {

std::string ChainStormDisk(const ChainStorm& storm, uint64_t bytes) {
  std::string disk;
  disk.reserve(bytes);
  while (disk.size() < bytes / 2) {
    std::string head = storm.head(disk.size(), bytes);
    head.resize((head.size() + kStormSector - 1) / kStormSector * kStormSector, '\0');
    disk += head;
  }
  disk.resize(bytes / 2, '\0');
  disk += storm.chainStart;
  while (disk.size() < bytes) disk += storm.record;
  disk.resize(bytes);
  return disk;
}

ChainStorm EverySector(const std::string& head) {
  return {[=](uint64_t, uint64_t) { return head; }, head, {}};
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

constexpr uint64_t kRelayAt = 256;

std::map<std::string, ChainStorm> parserChainStorms() {
  return {
      // members whose data leads over the heads after them to a run of members
      {"tar", {[](uint64_t at, uint64_t bytes) { return TarHeader(ToTheHalf(at, bytes, 512)); },
               TarHeader(0), {}}},
      {"cpio",
       {[](uint64_t at, uint64_t bytes) { return cpioMember(ToTheHalf(at, bytes, 112)); },
        cpioMember(0), {}}},
      // chunks of a kind players skip
      {"midi", {[](uint64_t at, uint64_t bytes) {
                  return "MThd" + be32(6) + be16(1) + be16(0xFFFF) + be16(96) + "XFIL" +
                         be32(ToTheHalf(at, bytes, 22));
                },
                "XFIL" + be32(0), {}}},
      // a long tag, then frames shown
      {"swf", {[](uint64_t at, uint64_t bytes) {
                 return "FWS\x0A" + le32(static_cast<uint32_t>(bytes - at)) +
                        std::string(5, '\0') + le16(1 << 6 | 0x3F) +
                        le32(ToTheHalf(at, bytes, 19));
               },
               le16(1 << 6), {}}},
      {"flac",
       {[](uint64_t at, uint64_t bytes) { return flacHead(ToTheHalf(at, bytes, 0)); },
        flacFrame(), {}}},
      {"rar", {[](uint64_t at, uint64_t bytes) {
                 return "Rar!\x1A\x07\x01" + std::string(1, '\0') +
                        rarBlockSpanning(ToTheHalf(at, bytes, 8));
               },
               rarBlock(3, 0), {}}},
      // a frame's blocks, the last never coming
      {"lz4", {[](uint64_t at, uint64_t bytes) { return lz4Head(ToTheHalf(at, bytes, 0)); },
               kLz4Block, {}}},
      {"zstd", {[](uint64_t at, uint64_t bytes) {
                  return withRelay(zstdHead(kRelayAt), kRelayAt,
                                   zstdBlock(relayLength(at, bytes, kRelayAt)));
                },
                zstdBlock(4) + "x", {}}},
      {"gzip", {[](uint64_t at, uint64_t bytes) {
                  return withRelay(gzipHead(kRelayAt), kRelayAt,
                                   gzipStoredBlock(relayLength(at, bytes, kRelayAt)));
                },
                gzipStoredBlock(6) + "x", {}}},
      {"xz", {[](uint64_t at, uint64_t bytes) {
                return withRelay(xzHead(kRelayAt), kRelayAt,
                                 lzma2StoredChunk(relayLength(at, bytes, kRelayAt)));
              },
              lzma2StoredChunk(4) + "x", {}}},
      // a stream's first sector, whose block the next heads cut
      {"bzip2", EverySector(bzip2Head())},
      // a closing header summed over the whole second half
      {"7z", {[](uint64_t at, uint64_t bytes) {
                return sevenZipHead(ToTheHalf(at, bytes, 32), bytes / 2);
              },
              std::string(1, '\1'), {}}},
      // a data chunk's packets, one at the same place in every sector
      {"rm", {[](uint64_t at, uint64_t bytes) {
                return withRelay(realMediaHead(kRelayAt), kRelayAt,
                                 realMediaPacket(relayLength(at, bytes, kRelayAt)));
              },
              realMediaPacket(12) + std::string(8, '\0'), {}}},
      // revisions, each after the one before
      {"pdf", {[](uint64_t, uint64_t) { return std::string("%PDF-1.4\n"); },
               "startxref\n0\n%%EOF\nxref\n", {}}},
      // comment segments, one at the same place in every sector, to one
      // progressive scan's data
      {"jpeg", {[](uint64_t at, uint64_t bytes) {
                  return withRelay("\xFF\xD8" + jpegComment(kRelayAt - 2), kRelayAt,
                                   jpegComment(relayLength(at, bytes, kRelayAt)));
                },
                "\x12\x34\x56\x78", kProgressiveScan}},
      // 63 sub-images of 4,095 entries each, shared by every head
      {"tiff",
       {[](uint64_t at, uint64_t bytes) { return tiffSubImages(ToTheHalf(at, bytes, 0) + 10); },
        kTiffEntry, {}}},
  };
}

}  // namespace

const std::map<std::string, ChainStorm>& ParserChainStorms() {
  static const std::map<std::string, ChainStorm> storms = parserChainStorms();
  return storms;
}

}  // namespace mennick_test
