// WavPack: blocks that each open with a "wvpk" header giving their length,
// where in the stream their samples lie and how many they hold. The file
// opens with the first block of its stream and goes on while the blocks that
// follow carry it on: the next channels of the same samples, or the samples
// right after (a new stream starts again at 0); the tags a sound file may end
// with follow. The audio inside the blocks is not
// checked, so the scan goes on inside.
#include "ParserList.h"
#include "AudioTags.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace wav_pack {
namespace {

constexpr size_t kBlockHeader = 32;
constexpr uint32_t kLargestBlock = 1u << 20, kInitialBlock = 0x800;
constexpr uint16_t kFirstVersion = 0x402, kLastVersion = 0x410;

struct Block {
  uint64_t index;
  uint32_t samples, flags;
};

// The block header at `h`, when it is one.
bool readBlock(const uint8_t* h, Block& block, uint32_t& length) {
  const uint16_t version = le16(h + 8);
  length = le32(h + 4);
  if (std::memcmp(h, "wvpk", 4) != 0 || version < kFirstVersion || version > kLastVersion ||
      length < kBlockHeader - 8 || length > kLargestBlock)
    return false;
  block.index = uint64_t{h[10]} << 32 | le32(h + 16);
  block.samples = le32(h + 20);
  block.flags = le32(h + 24);
  return true;
}

// Whether `block` carries on the stream after `previous`.
bool carriesOn(const Block& previous, const Block& block) {
  const bool sameSamples = block.index == previous.index && !(block.flags & kInitialBlock);
  const bool nextSamples = block.index == previous.index + previous.samples &&
                           (block.flags & kInitialBlock || block.samples == 0);
  return sameSamples || nextSamples;
}

}  // namespace
}  // namespace wav_pack

Found ParseWavPack(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(wav_pack::kBlockHeader);
  wav_pack::Block previous{};
  uint32_t length = 0;
  if (!h || !readBlock(h, previous, length) || previous.index != 0 ||
      !(previous.flags & wav_pack::kInitialBlock) || !c.skip(8 + uint64_t{length}))
    return {};
  WalkChain<FirstRecord<wav_pack::Block>>(
      c, "wavpack blocks", UINT64_MAX,
      [&](FirstRecord<wav_pack::Block>& first) {
        const uint8_t* b = c.peek(wav_pack::kBlockHeader);
        wav_pack::Block block{};
        if (!b || !readBlock(b, block, length) || !carriesOn(previous, block) ||
            !c.skip(8 + uint64_t{length}))
          return ChainRecord::Broke;
        previous = block;
        first = {block, true};
        return ChainRecord::Next;
      },
      [&](const FirstRecord<wav_pack::Block>& later) { return carriesOn(previous, later.record); });
  SkipAudioTags(c);
  return {c.pos(), "WV", false};
}

}  // namespace mennick
