// RealMedia: the ".RMF" header, then chunks by their lengths (properties,
// media properties, content description, data, indices, metadata) while they
// are of those kinds; the properties and a data chunk must be among them. The
// data chunk is walked by its packets, as many as it counts, each by its
// length: writers do not all give its own length right. Eight zero bytes
// right after the last chunk, where one writer closes the file, are taken.
#include "ParserList.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace mennick {
namespace real_media {
namespace {

constexpr uint64_t kChunkHeader = 10, kDataHeader = 18, kPacketHeader = 12, kEndMark = 8;

bool isChunkId(std::string_view id) {
  static constexpr std::string_view kIds[] = {"PROP", "MDPR", "CONT", "DATA",
                                              "INDX", "RMMD", "RJMD", "RMJE"};
  return std::ranges::find(kIds, id) != std::end(kIds);
}

// Moves past the packets of the data chunk whose header is at the cursor.
bool skipPackets(Cursor& c) {
  const uint8_t* h = c.peek(kDataHeader);
  if (!h) return false;
  const uint32_t packets = be32(h + kChunkHeader), size = be32(h + 4);
  if (packets == 0) return size >= kDataHeader && c.skip(size);
  c.skip(kDataHeader);
  for (uint32_t i = 0; i < packets; ++i) {
    const uint8_t* p = c.peek(4);
    if (!p || be16(p) > 1 || be16(p + 2) < kPacketHeader || !c.skip(be16(p + 2))) return false;
  }
  return true;
}

// What a stretch of chunks holds: the properties, a data chunk.
struct Chunks {
  bool properties = false, data = false;
  void add(const Chunks& later) {
    properties |= later.properties;
    data |= later.data;
  }
};

}  // namespace
}  // namespace real_media

Found ParseRealMedia(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(real_media::kChunkHeader);
  if (!h || std::string_view(reinterpret_cast<const char*>(h), 4) != ".RMF" ||
      be32(h + 4) < real_media::kChunkHeader + 6 || be16(h + 8) > 1 || !c.skip(be32(h + 4)))
    return {};
  const WalkedChain<real_media::Chunks> chunks = WalkChain<real_media::Chunks>(
      c, "realmedia chunks", UINT64_MAX, [&](real_media::Chunks& chunk) {
        const uint8_t* header = c.peek(real_media::kChunkHeader);
        if (!header) return ChainRecord::Broke;
        const std::string_view id(reinterpret_cast<const char*>(header), 4);
        const uint32_t size = be32(header + 4);
        if (!real_media::isChunkId(id) || size < real_media::kChunkHeader)
          return ChainRecord::Broke;
        // The id points into the cursor's buffer, which moving on may replace.
        chunk = {id == "PROP", id == "DATA"};
        return (chunk.data ? real_media::skipPackets(c) : c.skip(size)) ? ChainRecord::Next
                                                                         : ChainRecord::Broke;
      });
  if (!chunks.tally.properties || !chunks.tally.data) return {};
  uint64_t end = c.pos();
  const uint8_t* mark = c.seek(end) ? c.peek(real_media::kEndMark) : nullptr;
  if (mark && be64(mark) == 0) end += real_media::kEndMark;
  return {end, "RM", false};
}

}  // namespace mennick
