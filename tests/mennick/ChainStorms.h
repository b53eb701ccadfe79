// Crafted disks for the storms: a format's heads at every sector of a
// disk's first half, each leading into the one chain of records that fills
// the second half, so that each head's walk would follow the whole chain.
// Every registered parser describes the chain its walk follows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mennick_test {

constexpr uint64_t kStormSector = 512;

// How a format's heads lead into its chain: `head(at, bytes)` is the head at
// `at` on a disk of `bytes` (a sector or more; the next head begins at the
// next sector past it), whose chain begins at bytes / 2: `chainStart`, then
// `record` again and again up to the disk's end. Without a record, the
// heads fill the whole disk (each one's walk runs on into the next).
struct ChainStorm {
  std::function<std::string(uint64_t at, uint64_t bytes)> head;
  std::string record;
  std::string chainStart;
};

// The disk of `bytes` that `storm` describes.
std::string ChainStormDisk(const ChainStorm& storm, uint64_t bytes);

// `head` at every sector of the disk (a storm whose chain is the heads).
ChainStorm EverySector(const std::string& head);

// The bytes from a head at `at`, past its first `headBytes`, to the half of
// a disk of `bytes`.
uint32_t ToTheHalf(uint64_t at, uint64_t bytes, uint64_t headBytes);

// The storm of each registered parser, by the name the parser table gives it.
const std::map<std::string, ChainStorm>& ParserChainStorms();

// A storm timed at two sizes, by sectors or byte by byte (mask "111111").
struct StormRow {
  std::string name;
  ChainStorm storm;
  std::string mask = "11111";
};
// The storms of chains each head's walk would follow whole: those the
// parsers describe, and others of their shapes (containers that end at
// different bytes of one chain).
std::vector<StormRow> ChainStormRows();

// Heads the storms and the tests of the shared walks build.
// A little-endian TIFF whose one directory names `count` strips by an
// offset array and a length array of 32-bit values at the offsets given.
std::string TiffStrips(uint32_t count, uint32_t offsetsAt, uint32_t lengthsAt);
// An MPEG-1 layer III frame of 32 kbit/s at 48 kHz: 96 bytes.
std::string Mp3Frame();
// A WAV's format chunk's body: PCM, one channel of 8 kHz bytes.
std::string SoundFormat();
// An AVI head at `at` whose RIFF ends at `riffEnd` and its movie list at
// `movieEnd`, its first frame running to `chainAt` (on the disk).
std::string AviHead(uint64_t at, uint64_t chainAt, uint64_t riffEnd, uint64_t movieEnd);
// A Matroska head at `at` whose segment ends at `segmentEnd`, its first
// element (padding) running to `chainAt`.
std::string MatroskaSegmentHead(uint64_t at, uint64_t chainAt, uint64_t segmentEnd);
// The same with a cluster that ends at `clusterEnd` and whose first block
// runs to `chainAt`.
std::string MatroskaClusterHead(uint64_t at, uint64_t chainAt, uint64_t segmentEnd,
                                uint64_t clusterEnd);

}  // namespace mennick_test
