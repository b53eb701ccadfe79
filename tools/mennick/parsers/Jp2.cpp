// JPEG 2000 pictures (JP2): the signature box, a file-type box of brand
// "jp2 ", then boxes by their 32- or 64-bit lengths while they are of the
// kinds a JP2 file holds at its top level; a header box and a codestream box
// must be among them. The codestream box must hold a codestream from its
// start marker to its end marker. A box of length 0 runs to the end of the
// file: for the codestream, the file then ends at the codestream's end
// marker, found by walking its marker segments and tile-parts.
#include "ParserList.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace mennick {
namespace jp2 {
namespace {

constexpr uint16_t kStartOfCodestream = 0xFF4F, kStartOfTile = 0xFF90, kEndOfCodestream = 0xFFD9;

bool isJp2TopLevelBox(std::string_view type) {
  static constexpr std::string_view kTypes[] = {"jp2h", "jp2c", "jp2i", "xml ", "uuid", "uinf",
                                                "rreq", "res ", "ftbl", "asoc", "dtbl", "free"};
  return std::ranges::find(kTypes, type) != std::end(kTypes);
}

// Moves past the codestream at the cursor: the main header's marker segments,
// then the tile-parts by their lengths (the last one may give 0: it runs to
// the end marker, which entropy-coded data never holds), then the end marker.
bool skipCodestream(Cursor& c) {
  uint16_t marker = 0;
  if (!c.be16(marker) || marker != kStartOfCodestream) return false;
  for (;;) {
    const uint8_t* m = c.peek(4);
    if (!m || m[0] != 0xFF) return false;
    marker = be16(m);
    if (marker == kEndOfCodestream) return c.skip(2);
    if (marker != kStartOfTile) {
      if (!c.skip(2 + uint64_t{be16(m + 2)})) return false;
      continue;
    }
    const uint8_t* tile = c.peek(12);
    if (!tile || be16(tile + 2) != 10) return false;
    const uint32_t tilePartLength = be32(tile + 6);
    if (tilePartLength == 0) {
      return c.skip(12) && c.find(std::string_view("\xFF\xD9", 2)) && c.skip(2);
    }
    if (tilePartLength < 14 || !c.skip(tilePartLength)) return false;
  }
}

// What a stretch of top-level boxes holds: a header box, a codestream box;
// a second file-type box (which makes the whole no JP2).
struct Boxes {
  bool header = false, codestream = false, secondFileType = false;
  void add(const Boxes& later) {
    header |= later.header;
    codestream |= later.codestream;
    secondFileType |= later.secondFileType;
  }
};

// Moves past the top-level box at the cursor, noting in `box` what it is.
ChainRecord skipBox(Cursor& c, Boxes& box) {
  const uint8_t* b = c.peek(8);
  if (!b) return ChainRecord::Broke;
  // a copy: the box's bytes live only until the cursor's next call
  const std::string type(reinterpret_cast<const char*>(b + 4), 4);
  if (type == "ftyp") {
    box.secondFileType = true;
    return ChainRecord::Last;
  }
  if (!isJp2TopLevelBox(type)) return ChainRecord::Broke;
  const uint64_t at = c.pos();
  uint64_t size = be32(b), header = 8;
  if (size == 1) {
    if (!(b = c.peek(16))) return ChainRecord::Broke;
    size = be64(b + 8), header = 16;
  }
  if (size == 0) {  // runs to the end of the file: only a codestream can be walked to its end
    if (type != "jp2c" || !c.skip(header) || !skipCodestream(c)) return ChainRecord::Broke;
    box.codestream = true;
    return ChainRecord::Last;
  }
  if (size < header || !c.holds(at, size)) return ChainRecord::Broke;
  if (type == "jp2c") {
    const uint8_t* first = c.seek(at + header) ? c.peek(2) : nullptr;
    const bool opens = first && be16(first) == kStartOfCodestream && size >= header + 4;
    const uint8_t* last = opens && c.seek(at + size - 2) ? c.peek(2) : nullptr;
    if (!last || be16(last) != kEndOfCodestream) return ChainRecord::Broke;
  }
  if (!c.seek(at + size)) return ChainRecord::Broke;
  box.header = type == "jp2h";
  box.codestream = type == "jp2c";
  return ChainRecord::Next;
}

}  // namespace
}  // namespace jp2

Found ParseJp2(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(12 + 12);
  if (!h || be32(h + 12) < 16 ||
      std::string_view(reinterpret_cast<const char*>(h + 16), 8) != "ftypjp2 ")
    return {};
  const uint64_t fileTypeSize = be32(h + 12);
  if (!c.holds(12, fileTypeSize) || !c.seek(12 + fileTypeSize)) return {};
  const jp2::Boxes boxes =
      WalkChain<jp2::Boxes>(c, "jp2 boxes", UINT64_MAX, [&](jp2::Boxes& box) {
        return jp2::skipBox(c, box);
      }).tally;
  if (!boxes.header || !boxes.codestream || boxes.secondFileType) return {};
  return {c.pos(), "JP2", false};
}

}  // namespace mennick
