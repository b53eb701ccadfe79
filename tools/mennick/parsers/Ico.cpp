// Windows icons and cursors (ICO, CUR: one layout, told apart by the type
// field): the directory names each picture by offset and size, and the file
// ends where its last picture ends. The signature is loose, so a candidate
// must meet every rule that real icons and cursors meet:
// - each entry's reserved byte is zero; an icon's entry gives 0 or 1 planes
//   and a bit count of 0, 1, 4, 8, 16, 24 or 32 (a cursor keeps its hot spot
//   in those fields instead);
// - the pictures lie after the directory and none overlaps another;
// - a PNG picture has the entry's sides and walks chunk by chunk to its IEND
//   within the size the entry gives it;
// - a bitmap picture has a 40-byte header, the entry's sides (its height
//   counts the mask's rows too), one plane, 1, 4, 8, 16, 24 or 32 bits a
//   pixel, no compression but bit fields, and its palette, pixel rows and
//   mask rows fit in the size the entry gives it;
// - the whole file is at most 8 MiB: a real icon holds a few pictures of at
//   most 256 pixels a side (PNG ones sometimes larger), a few MiB at most.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace mennick {
namespace ico {
namespace {

constexpr uint64_t kMaxIconBytes = 8ull << 20;
constexpr uint32_t kBitmapHeaderBytes = 40;

bool sideAgrees(uint32_t stored, uint32_t entry) {
  return entry == 0 ? stored >= 256 : stored == entry;
}

bool isBitCount(uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Bytes of a row of `width` pixels of `bits` each, padded to 4 bytes.
uint64_t rowBytes(uint64_t width, uint64_t bits) { return (width * bits + 31) / 32 * 4; }

// A bitmap picture of `size` bytes whose header `h` (40 bytes) agrees with
// the entry's sides and holds its palette, pixel rows and mask rows.
bool bitmapAgrees(const uint8_t* h, uint64_t size, uint32_t width, uint32_t height) {
  const uint32_t pictureWidth = le32(h + 4), storedHeight = le32(h + 8);
  const uint16_t bits = le16(h + 14);
  const uint32_t compression = le32(h + 16), colours = le32(h + 32);
  if (le32(h) != kBitmapHeaderBytes || le16(h + 12) != 1 || !isBitCount(bits) ||
      (compression != 0 && compression != 3) || !sideAgrees(pictureWidth, width) ||
      !(sideAgrees(storedHeight, height) || sideAgrees(storedHeight / 2, height)))
    return false;
  uint64_t palette = 0;
  if (bits <= 8) {
    if (colours > (1u << bits)) return false;
    palette = 4ull * (colours != 0 ? colours : 1u << bits);
  }
  // the stored height counts the pixel rows and the mask's rows
  const uint64_t rows = storedHeight / 2;
  const uint64_t bothRows = rowBytes(pictureWidth, bits) + rowBytes(pictureWidth, 1);
  const uint64_t fixed = kBitmapHeaderBytes + palette;
  return fixed <= size && rows <= (size - fixed) / bothRows;
}

// The picture of `size` bytes at `offset` in the candidate at `start`.
bool pictureAgrees(Source& source, Cursor& c, uint64_t start, uint64_t offset, uint64_t size,
                   uint32_t width, uint32_t height) {
  const uint8_t* p = c.seek(offset) ? c.peek(kBitmapHeaderBytes) : nullptr;
  if (!p) return false;
  if (std::memcmp(p, "\x89PNG\r\n\x1A\n", 8) == 0)
    return sideAgrees(be32(p + 16), width) && sideAgrees(be32(p + 20), height) &&
           ParsePng(source, start + offset, size).length != 0;
  return bitmapAgrees(p, size, width, height);
}

bool entryFieldsAgree(const uint8_t* entry, bool cursor) {
  if (entry[3] != 0) return false;
  if (cursor) return true;
  const uint16_t planes = le16(entry + 4), bits = le16(entry + 6);
  return planes <= 1 && (bits == 0 || isBitCount(bits));
}

// No two pictures share bytes.
bool picturesApart(std::vector<std::pair<uint64_t, uint64_t>>& pictures) {
  std::sort(pictures.begin(), pictures.end());
  for (size_t i = 1; i < pictures.size(); ++i)
    if (pictures[i].first < pictures[i - 1].first + pictures[i - 1].second) return false;
  return true;
}

}  // namespace
}  // namespace ico

Found ParseIco(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(6);
  if (!h || le16(h) != 0 || (le16(h + 2) != 1 && le16(h + 2) != 2) || le16(h + 4) == 0) return {};
  const bool cursor = le16(h + 2) == 2;
  const uint16_t count = le16(h + 4);
  const uint64_t directoryEnd = 6 + 16ull * count;
  if (directoryEnd > ico::kMaxIconBytes) return {};
  c.skip(6);
  uint64_t end = directoryEnd;
  std::vector<std::pair<uint64_t, uint64_t>> pictures;  // offset, size
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* entry = c.peek(16);
    if (!entry || !ico::entryFieldsAgree(entry, cursor)) return {};
    const uint64_t size = le32(entry + 8), offset = le32(entry + 12);
    if (size < ico::kBitmapHeaderBytes || offset < directoryEnd ||
        offset + size > ico::kMaxIconBytes || !c.holds(offset, size))
      return {};
    end = std::max(end, offset + size);
    pictures.emplace_back(offset, size);
    const uint64_t next = c.pos() + 16;
    // the directory gives 0 for a side of 256 pixels or more
    const uint32_t width = entry[0], height = entry[1];
    if (!ico::pictureAgrees(source, c, start, offset, size, width, height)) return {};
    c.seek(next);
  }
  if (!ico::picturesApart(pictures)) return {};
  return {end, cursor ? "CUR" : "ICO"};
}

}  // namespace mennick
