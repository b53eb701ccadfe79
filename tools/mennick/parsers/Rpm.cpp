// RPM packages: the 96-byte lead, the signature header (padded to 8 bytes)
// and the main header, each an index of tags and a data store whose sizes
// the header gives. The signature header's size tag counts the main header
// and the compressed payload after it; where the payload is a stream this
// scanner walks (gzip, xz, zstd, bzip2) and ends there, the package counts
// as checked. Without a size tag the package ends where its payload stream
// ends.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace rpm {
namespace {

constexpr size_t kLead = 96, kHeaderStart = 16;
constexpr uint32_t kMaxIndexEntries = 1u << 16, kMaxStore = 64u << 20;
constexpr uint32_t kTagSize = 1000, kTagLongSize = 270;
constexpr uint16_t kInt32 = 4, kInt64 = 5;
constexpr uint8_t kHeaderMagic[8] = {0x8E, 0xAD, 0xE8, 0x01, 0, 0, 0, 0};

struct RpmHeader {
  uint32_t entries = 0, store = 0;
  uint64_t length() const { return kHeaderStart + 16ull * entries + store; }
};

bool readRpmHeader(Cursor& c, RpmHeader& h) {
  const uint8_t* p = c.peek(kHeaderStart);
  if (!p || std::memcmp(p, kHeaderMagic, sizeof kHeaderMagic) != 0) return false;
  h.entries = be32(p + 8);
  h.store = be32(p + 12);
  return h.entries > 0 && h.entries <= kMaxIndexEntries && h.store <= kMaxStore;
}

// The signature header's count of main-header and payload bytes; 0 when it
// has none.
uint64_t headerAndPayloadSize(Cursor& c, const RpmHeader& h) {
  const uint64_t index = c.pos() + kHeaderStart, store = index + 16ull * h.entries;
  for (uint32_t i = 0; i < h.entries; ++i) {
    if (!c.seek(index + 16ull * i)) return 0;
    const uint8_t* e = c.peek(16);
    if (!e) return 0;
    const uint32_t tag = be32(e), type = be32(e + 4), offset = be32(e + 8);
    const unsigned width = type == kInt32 ? 4 : type == kInt64 ? 8 : 0;
    if ((tag != kTagSize && tag != kTagLongSize) || !width || offset + uint64_t{width} > h.store)
      continue;
    if (!c.seek(store + offset)) return 0;
    const uint8_t* v = c.peek(width);
    if (v) return width == 4 ? be32(v) : be64(v);
  }
  return 0;
}

// The length of the compressed payload at `at`, where it is a stream this
// scanner walks; 0 otherwise.
uint64_t payloadLength(Source& source, uint64_t at, uint64_t maxLength) {
  for (ParseFn parse : {ParseGzip, ParseXz, ParseZstd, ParseBzip2})
    if (uint64_t length = parse(source, at, maxLength).length) return length;
  return 0;
}

}  // namespace
}  // namespace rpm

Found ParseRpm(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* lead = c.peek(rpm::kLead);
  // the magic, a major version of 3 or 4, and a signature type of 5
  if (!lead || be32(lead) != 0xEDABEEDB || lead[4] < 3 || lead[4] > 4 || be16(lead + 78) != 5)
    return {};
  rpm::RpmHeader signature, main;
  if (!c.seek(rpm::kLead) || !readRpmHeader(c, signature)) return {};
  const uint64_t declared = headerAndPayloadSize(c, signature);
  const uint64_t mainAt = rpm::kLead + (signature.length() + 7) / 8 * 8;
  if (!c.seek(mainAt) || !readRpmHeader(c, main)) return {};
  const uint64_t payloadAt = mainAt + main.length();
  if (!declared) {  // no size tag: the payload's own end
    const uint64_t payload =
        c.holds(payloadAt, 1) ? rpm::payloadLength(source, start + payloadAt, c.limit() - payloadAt)
                              : 0;
    return payload ? Found{payloadAt + payload, "RPM"} : Found{};
  }
  if (declared <= main.length() || !c.holds(mainAt, declared)) return {};
  const uint64_t payload = mainAt + declared - payloadAt;
  return {mainAt + declared, "RPM",
          rpm::payloadLength(source, start + payloadAt, payload) == payload};
}

}  // namespace mennick
