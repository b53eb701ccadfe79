// GIMP pictures (XCF): the header, the image properties and the tables of
// layers and channels, then for each layer, its mask and each channel the
// pixel hierarchy, its levels and their 64x64 tiles. The file ends where
// the last of these structures ends; a tile's length is that of its data,
// stored plainly, run-length coded or deflated as the image's compression
// property says, found by decoding the tile (the tiles decoded add up to
// the file's length at the most, as tiles do not overlap). Pointers are
// 32-bit up to version 10 and 64-bit from version 11 on, but for the end of
// the tile table of the empty levels after a hierarchy's first, which GIMP
// 2.10 writes as 32 zero bits (where the levels show 64, they are taken). Checked where the tiles are coded: every
// tile, decoded to its pixels.
#include "ParserList.h"
#include "Inflate.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mennick {
namespace xcf {
namespace {

constexpr size_t kXcfMagic = 9, kXcfHeader = 14;
constexpr uint32_t kMaxSide = 524288, kMaxBpp = 16, kTile = 64;
constexpr uint32_t kMaxProperties = 65536, kMaxPropertyLength = 1 << 24;
constexpr uint32_t kPropertyEnd = 0, kCompressionProperty = 17;
constexpr int kMaxVersion = 30;
constexpr size_t kMaxObjects = 4096, kMaxLevels = 32;
constexpr uint64_t kMaxTiles = 1 << 22;  // all levels together
constexpr size_t kInflatePiece = 64 * 1024;

class XcfWalk {
 public:
  XcfWalk(Cursor& c, int version) : c_(c), wide_(version >= 11), version_(version) {}

  bool run() {
    uint32_t width = 0, height = 0, baseType = 0, precision = 0;
    if (!c_.seek(kXcfHeader) || !c_.be32(width) || !c_.be32(height) || !c_.be32(baseType) ||
        width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || baseType > 2)
      return false;
    if (version_ >= 4 && !c_.be32(precision)) return false;
    if (!properties(true)) return false;
    std::vector<uint64_t> layers, channels;
    if (!pointers(layers) || !pointers(channels) || layers.size() + channels.size() > kMaxObjects)
      return false;
    note();
    for (uint64_t layer : layers)
      if (!object(layer, true)) return false;
    for (uint64_t channel : channels)
      if (!object(channel, false)) return false;
    return true;
  }
  uint64_t end() const { return end_; }
  // Whether the tiles are run-length coded or deflated: each then checked by its decoding.
  bool tilesCoded() const { return compression_ != 0; }

 private:
  void note() { end_ = std::max(end_, c_.pos()); }

  bool pointer(uint64_t& p) {
    uint32_t high = 0, low = 0;
    if (wide_ && !c_.be32(high)) return false;
    if (!c_.be32(low)) return false;
    p = uint64_t(high) << 32 | low;
    return true;
  }

  // A table of pointers closed by a zero one.
  bool pointers(std::vector<uint64_t>& out, size_t most = kMaxObjects) {
    for (uint64_t p; pointer(p);) {
      if (p == 0) return true;
      if (p < kXcfHeader || out.size() >= most) return false;
      out.push_back(p);
    }
    return false;
  }

  // Properties up to the closing one; the image's compression is read.
  bool properties(bool image) {
    for (uint32_t i = 0; i < kMaxProperties; ++i) {
      uint32_t type = 0, length = 0;
      if (!c_.be32(type) || !c_.be32(length) || length > kMaxPropertyLength) return false;
      if (type == kPropertyEnd) return length == 0;
      if (image && type == kCompressionProperty) {
        uint8_t compression = 0;
        if (length != 1 || !c_.u8(compression) || compression > 2) return false;
        compression_ = compression;
        continue;
      }
      if (!c_.skip(length)) return false;
    }
    return false;
  }

  // A layer (with its mask) or a channel.
  bool object(uint64_t at, bool layer) {
    uint32_t width = 0, height = 0, type = 0, nameLength = 0;
    if (!c_.seek(at) || !c_.be32(width) || !c_.be32(height) || (layer && !c_.be32(type)) ||
        !c_.be32(nameLength) || width == 0 || height == 0 || width > kMaxSide ||
        height > kMaxSide || !c_.skip(nameLength) || !properties(false))
      return false;
    uint64_t hierarchyAt = 0, maskAt = 0;
    if (!pointer(hierarchyAt) || (layer && !pointer(maskAt)) || hierarchyAt < kXcfHeader)
      return false;
    note();
    return hierarchy(hierarchyAt) && (maskAt == 0 || object(maskAt, false));
  }

  bool hierarchy(uint64_t at) {
    uint32_t width = 0, height = 0, bpp = 0;
    std::vector<uint64_t> levels;
    if (!c_.seek(at) || !c_.be32(width) || !c_.be32(height) || !c_.be32(bpp) || bpp == 0 ||
        bpp > kMaxBpp || !pointers(levels, kMaxLevels) || levels.empty())
      return false;
    note();
    for (size_t i = 0; i < levels.size(); ++i) {
      const uint64_t next = i + 1 < levels.size() ? levels[i + 1] : 0;
      if (!(i == 0 ? level(levels[i], bpp) : emptyLevel(levels[i], next))) return false;
    }
    return true;
  }

  bool levelSize(uint64_t at, uint32_t& width, uint32_t& height) {
    return c_.seek(at) && c_.be32(width) && c_.be32(height) && width <= kMaxSide &&
           height <= kMaxSide;
  }

  // A level past the first: its size and no tiles, the table's end 32 or 64
  // zero bits. The levels follow one another, so the next one's place tells
  // which; the last ends as the ones before it did, and where none did, with
  // 32 bits, as GIMP 2.10 writes them: zeros after it are the rest of its
  // cluster, not its own.
  bool emptyLevel(uint64_t at, uint64_t next) {
    uint32_t width = 0, height = 0, zero = 1;
    if (!levelSize(at, width, height) || !c_.be32(zero) || zero != 0) return false;
    constexpr uint64_t kNarrowEnd = 12, kWideEnd = 16;  // from the level's start
    if (next == at + kNarrowEnd || next == at + kWideEnd) wideEmptyLevels_ = next == at + kWideEnd;
    const uint8_t* more = wide_ && wideEmptyLevels_ ? c_.peek(4) : nullptr;
    if (more && std::memcmp(more, "\0\0\0\0", 4) == 0) c_.skip(4);
    note();
    return true;
  }

  bool level(uint64_t at, uint32_t bpp) {
    uint32_t width = 0, height = 0;
    if (!levelSize(at, width, height)) return false;
    const uint64_t columns = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
    std::vector<uint64_t> tiles;
    if (columns * rows > kMaxTiles - tiles_ || !pointers(tiles, columns * rows + 1)) return false;
    tiles_ += tiles.size();
    note();
    if (!tiles.empty() && tiles.size() != columns * rows) return false;
    for (uint64_t i = 0; i < tiles.size(); ++i) {
      const uint64_t tileWidth = std::min<uint64_t>(kTile, width - i % columns * kTile);
      const uint64_t tileHeight = std::min<uint64_t>(kTile, height - i / columns * kTile);
      if (!c_.seek(tiles[i]) || !tile(tileWidth * tileHeight, bpp)) return false;
      // the tiles of a file do not overlap: together they are no longer than it
      tileBytes_ += c_.pos() - tiles[i];
      if (tileBytes_ > c_.limit()) return false;
      note();
    }
    return true;
  }

  // Moves past one tile's data.
  bool tile(uint64_t pixels, uint32_t bpp) {
    if (compression_ == 0) return c_.skip(pixels * bpp);
    if (compression_ == 2) return InflateStream(c_, 15, inflated_);
    // run-length coded, one channel after another
    for (uint32_t channel = 0; channel < bpp; ++channel) {
      for (uint64_t left = pixels; left > 0;) {
        uint8_t op = 0, high = 0, low = 0;
        if (!c_.u8(op)) return false;
        uint64_t count = 0;
        bool literal = false;
        if (op <= 126) {
          count = op + 1u;
        } else if (op == 127 || op == 128) {
          if (!c_.u8(high) || !c_.u8(low)) return false;
          count = uint64_t(high) << 8 | low;
          literal = op == 128;
        } else {
          count = 256u - op;
          literal = true;
        }
        if (count == 0 || count > left || !c_.skip(literal ? count : 1)) return false;
        left -= count;
      }
    }
    return true;
  }

  Cursor& c_;
  bool wide_;
  int version_;
  uint8_t compression_ = 0;
  bool wideEmptyLevels_ = false;  // the empty levels' tables end with 64 zero bits
  uint64_t end_ = 0, tiles_ = 0, tileBytes_ = 0;
  std::vector<uint8_t> inflated_ = std::vector<uint8_t>(kInflatePiece);
};

}  // namespace
}  // namespace xcf

Found ParseXcf(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(xcf::kXcfHeader);
  if (!h || std::memcmp(h, "gimp xcf ", xcf::kXcfMagic) != 0 || h[xcf::kXcfHeader - 1] != 0)
    return {};
  int version = 0;
  if (std::memcmp(h + xcf::kXcfMagic, "file", 4) != 0) {
    if (h[xcf::kXcfMagic] != 'v') return {};
    for (int i = 1; i < 4; ++i) {
      if (h[xcf::kXcfMagic + i] < '0' || h[xcf::kXcfMagic + i] > '9') return {};
      version = version * 10 + (h[xcf::kXcfMagic + i] - '0');
    }
    if (version > xcf::kMaxVersion) return {};
  }
  xcf::XcfWalk walk(c, version);
  if (!walk.run()) return {};
  return {walk.end(), "XCF", walk.tilesCoded()};
}

}  // namespace mennick
