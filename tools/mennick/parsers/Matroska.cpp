// Matroska and WebM: the EBML header, whose document type names the format,
// then the segment, by its size when it is given, else by a walk over its
// top-level elements, each by its own size.
#include "ParserList.h"
#include "../Cursor.h"

#include <string_view>

namespace mennick {
namespace {

constexpr uint32_t kEbml = 0x1A45DFA3, kSegment = 0x18538067, kDocType = 0x4282;
constexpr uint64_t kMaxHeader = 4096;
constexpr uint32_t kSegmentChildren[] = {0x114D9B74, 0x1549A966, 0x1654AE6B, 0x1F43B675, 0x1C53BB6B,
                                         0x1941A469, 0x1043A770, 0x1254C367, 0xEC,       0xBF};

// An element ID (with its length marker) or a size (without it); `unknown`
// is set for a size of all ones.
bool readVint(Cursor& c, bool keepMarker, uint64_t& value, bool* unknown = nullptr) {
  uint8_t first = 0;
  if (!c.u8(first) || first == 0) return false;
  int length = __builtin_clz(first) - 23;  // 1 to 8
  if (keepMarker && length > 4) return false;
  uint64_t allOnes = (1ull << (7 * length)) - 1;
  value = keepMarker ? first : first & (0xFF >> length);
  for (int i = 1; i < length; ++i) {
    uint8_t b = 0;
    if (!c.u8(b)) return false;
    value = value << 8 | b;
  }
  if (unknown) *unknown = !keepMarker && value == allOnes;
  return true;
}

std::string_view docType(Cursor& c, uint64_t headerEnd) {
  while (c.pos() < headerEnd) {
    uint64_t id = 0, size = 0;
    if (!readVint(c, true, id) || !readVint(c, false, size) || size > headerEnd - c.pos())
      return {};
    if (id == kDocType) {
      const uint8_t* text = c.peek(static_cast<size_t>(size));
      std::string_view type(reinterpret_cast<const char*>(text), text ? size : 0);
      while (!type.empty() && type.back() == 0) type.remove_suffix(1);
      return type == "webm" ? "WebM" : type == "matroska" ? "MKV" : std::string_view();
    }
    c.skip(size);
  }
  return {};
}

bool isSegmentChild(uint64_t id) {
  for (uint32_t child : kSegmentChildren)
    if (id == child) return true;
  return false;
}

}  // namespace

Found ParseMatroska(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  uint64_t id = 0, size = 0;
  bool unknown = false;
  if (!readVint(c, true, id) || id != kEbml || !readVint(c, false, size) || size > kMaxHeader)
    return {};
  const uint64_t headerEnd = c.pos() + size;
  std::string_view format = docType(c, headerEnd);
  if (format.empty() || !c.seek(headerEnd)) return {};
  if (!readVint(c, true, id) || id != kSegment || !readVint(c, false, size, &unknown)) return {};
  if (!unknown) return c.skip(size) ? Found{c.pos(), format, false} : Found{};
  uint64_t end = c.pos();
  while (readVint(c, true, id) && isSegmentChild(id) && readVint(c, false, size, &unknown) &&
         !unknown && c.skip(size))
    end = c.pos();
  return {end, format, false};
}

}  // namespace mennick
