// ASF (WMA, WMV): a walk over the top-level objects (header, data, indexes),
// each by its 64-bit size; the data object must be among them. A video
// stream in the header makes the file a WMV, else it is a WMA.
#include "ParserList.h"
#include "TextRun.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace mennick {
namespace asf {
namespace {

using Guid = uint8_t[16];
constexpr Guid kHeader = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                          0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kData = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                        0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kSimpleIndex = {0x90, 0x08, 0x00, 0x33, 0xB1, 0xE5, 0xCF, 0x11,
                               0x89, 0xF4, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xCB};
constexpr Guid kIndex = {0xD3, 0x29, 0xE2, 0xD6, 0xDA, 0x35, 0xD1, 0x11,
                         0x90, 0x34, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xBE};
constexpr Guid kVideoMedia = {0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11,
                              0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
constexpr uint64_t kMaxHeaderObject = 16 * 1024 * 1024;

bool is(const uint8_t* p, const Guid& guid) { return std::memcmp(p, guid, 16) == 0; }

// What a stretch of top-level objects holds: the data object; one that
// does not fit (which makes the whole no file).
struct Objects {
  bool sawData = false, failed = false;
  void add(const Objects& later) {
    sawData |= later.sawData;
    failed |= later.failed;
  }
};

}  // namespace
}  // namespace asf

Found ParseAsf(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(30);
  if (!h || !asf::is(h, asf::kHeader)) return {};
  const uint64_t headerSize = le64(h + 16);
  if (headerSize < 30 || headerSize > asf::kMaxHeaderObject) return {};
  // the header object names the streams: one of video makes a WMV
  Cursor header(source, start, std::min(headerSize, maxLength));
  const bool video = FindInText(
      header, 0, std::string_view(reinterpret_cast<const char*>(asf::kVideoMedia), 16));
  c.seek(headerSize);
  const WalkedChain<asf::Objects> objects =
      WalkChain<asf::Objects>(c, "asf objects", UINT64_MAX, [&](asf::Objects& object) {
        const uint8_t* o = c.peek(24);
        if (!o ||
            (!asf::is(o, asf::kData) && !asf::is(o, asf::kSimpleIndex) && !asf::is(o, asf::kIndex)))
          return ChainRecord::Broke;
        const uint64_t size = le64(o + 16);
        object.sawData = asf::is(o, asf::kData);
        object.failed = size < 24 || !c.skip(size);
        return object.failed ? ChainRecord::Last : ChainRecord::Next;
      });
  if (!objects.tally.sawData || objects.tally.failed) return {};
  return {c.pos(), video ? "WMV" : "WMA", false};
}

}  // namespace mennick
