// Crafted disks for the storms: a format's heads at every sector of a
// disk's first half, each leading into the one chain of records that fills
// the second half, so that each head's walk would follow the whole chain.
// Every registered parser describes the chain its walk follows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace mennick_test {

constexpr uint64_t kStormSector = 512;

// How a format's heads lead into its chain: `head(at, bytes)` is the head at
// `at` on a disk of `bytes` (a sector or more; the next head begins at the
// next sector past it), whose chain begins at bytes / 2: `chainStart`, then
// `record` again and again up to the disk's end.
struct ChainStorm {
  std::function<std::string(uint64_t at, uint64_t bytes)> head;
  std::string record;
  std::string chainStart;
};

// The disk of `bytes` that `storm` describes.
std::string ChainStormDisk(const ChainStorm& storm, uint64_t bytes);

// `head` at every sector of a disk of `bytes` (a storm whose chain is the heads).
ChainStorm EverySector(const std::string& head);

// The bytes from a head at `at`, past its first `headBytes`, to the half of
// a disk of `bytes`.
uint32_t ToTheHalf(uint64_t at, uint64_t bytes, uint64_t headBytes);

// The storm of each registered parser, by the name the parser table gives it.
const std::map<std::string, ChainStorm>& ParserChainStorms();

}  // namespace mennick_test
