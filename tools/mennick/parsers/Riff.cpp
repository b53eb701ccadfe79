// RIFF (WAV, AVI, WebP): the length in the RIFF header, taken only when the chunks
// inside walk to it exactly, each as its form allows. A WAV holds its
// format chunk before its samples, and any chunk besides the samples
// (which nothing checks, so the WAV is no checked file) holds at most
// 4 MiB. A WebP begins with a lossy or lossless bitstream, each with its
// signature, or with the extended header, after which come only the
// chunks that header may be followed by. An AVI is walked down through its lists
// (AviChunks.h), and one larger than one RIFF goes on in "AVIX" RIFFs,
// which belong to it; an AVI whose walk breaks inside its movie list is
// cut short where the last chunk that read right ends (the rest may lie
// past other data). A RIFF header begins only a file (an AVI's "AVIX"
// RIFFs are no find of their own): inside the unchecked span of another
// RIFF file, a file found is one of its own.
#include "ParserList.h"
#include "AviChunks.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace mennick {
namespace riff {
namespace {

constexpr uint64_t kMostSoundChunkBytes = 4ull << 20;  // besides the samples
constexpr uint64_t kLeastSoundFormatBytes = 16;
constexpr uint64_t kExtendedHeaderBytes = 10;

// What a stretch of a WAV's chunks holds: a format chunk; samples before
// any format chunk of the stretch (which read right only after one before it).
struct SoundChunks {
  bool format = false, samplesFirst = false;
  void add(const SoundChunks& later) {
    samplesFirst |= !format && later.samplesFirst;
    format |= later.format;
  }
};

// Walks the chunks of the RIFF at the cursor, each as `fits(id, size,
// record)` allows (`record`: what the chunk tells), their walk kept under
// `chain`: a walk before goes on for this one where `follows(tally)` says
// the chunks it read follow the ones read here. Returns its end, or 0.
template <class Tally, class Fits, class Follows>
uint64_t walkRiff(Cursor& c, const char* form, std::string_view chain, Fits fits,
                  Follows follows) {
  const uint8_t* h = c.peek(20);
  if (!h || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, form, 4) != 0) return 0;
  const uint64_t end = c.pos() + 8 + le32(h + 4);
  if (!c.holds(end)) return 0;
  c.skip(12);
  const auto chunk = [&](Tally& record) {
    const uint8_t* header = c.peek(8);
    if (!header) return ChainRecord::Broke;
    // a copy: the rule's reads may move the bytes
    const std::string id(reinterpret_cast<const char*>(header), 4);
    const uint64_t size = le32(header + 4);
    return IsRiffChunkId(id) && fits(id, size, record) && c.skip(8 + size + (size & 1))
               ? ChainRecord::Next
               : ChainRecord::Broke;
  };
  const bool whole = WalkChain<Tally>(c, chain, end, chunk, follows).whole;
  // the last chunk's pad byte may lie outside the count
  return whole && c.pos() <= end + 1 ? c.pos() : 0;
}

uint64_t walkSound(Cursor& c) {
  bool formatSeen = false;
  return walkRiff<SoundChunks>(
      c, "WAVE", "wav chunks",
      [&](std::string_view id, uint64_t size, SoundChunks& record) {
        if (id == "fmt ") {
          const uint8_t* h = c.peek(8 + kLeastSoundFormatBytes);
          formatSeen =
              size >= kLeastSoundFormatBytes && h && le16(h + 10) != 0 && le32(h + 12) != 0;
          record.format = true;
          return formatSeen;
        }
        if (id != "data") return size <= kMostSoundChunkBytes;
        record.samplesFirst = true;
        return formatSeen;
      },
      [&](const SoundChunks& later) { return formatSeen || !later.samplesFirst; });
}

// The signature at the start of a bitstream chunk's data.
bool bitstreamReads(Cursor& c, std::string_view id) {
  const uint8_t* h = c.peek(8 + 6);
  if (!h) return false;
  if (id == "VP8 ") return h[8 + 3] == 0x9D && h[8 + 4] == 0x01 && h[8 + 5] == 0x2A;
  return h[8] == 0x2F;  // "VP8L"
}

uint64_t walkPicture(Cursor& c) {
  bool first = true;
  return walkRiff<NoTally>(
      c, "WEBP", "webp chunks",
      [&](std::string_view id, uint64_t size, NoTally&) {
        if (std::exchange(first, false)) {
          if (id == "VP8X") return size == kExtendedHeaderBytes;
          return (id == "VP8 " || id == "VP8L") && bitstreamReads(c, id);
        }
        static constexpr std::string_view kAfterTheHeader[] = {
            "ICCP", "ANIM", "ANMF", "ALPH", "VP8 ", "VP8L", "EXIF", "XMP "};
        for (std::string_view known : kAfterTheHeader)
          if (id == known) return id.starts_with("VP8") ? bitstreamReads(c, id) : true;
        return false;
      },
      [&](const NoTally&) { return !first; });
}

Found parseAvi(Cursor& c) {
  const AviWalk walk = WalkAvi(c);
  if (walk.end) return {walk.end, "AVI", false};
  if (!walk.movieBegun) return {};
  Found cut{walk.brokeAt, "AVI", false};
  cut.cutShort = true;
  return cut;
}

Found parseRiffForm(Cursor& c) {
  const uint8_t* h = c.peek(12);
  if (!h) return {};
  if (std::memcmp(h + 8, "WAVE", 4) == 0) {
    Found found{walkSound(c), "WAV"};
    found.lengthInHeader = true;
    return found.length ? found : Found{};
  }
  if (std::memcmp(h + 8, "WEBP", 4) == 0) {
    const uint64_t end = walkPicture(c);
    return end ? Found{end, "WebP", false} : Found{};
  }
  if (std::memcmp(h + 8, "AVI ", 4) == 0) return parseAvi(c);
  return {};
}

}  // namespace
}  // namespace riff

Found ParseRiff(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  return AsItsOwnFile(riff::parseRiffForm(c));
}

}  // namespace mennick
