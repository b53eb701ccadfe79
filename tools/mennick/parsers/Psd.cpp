// Photoshop documents (PSD, and PSB for large ones): the header, three
// sections each by its length (colour data, image resources, layers and
// masks), then the merged image: raw rows, or RLE rows whose byte counts
// stand in front of them.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>
#include <vector>

namespace mennick {
namespace psd {
namespace {

constexpr uint16_t kRaw = 0, kRle = 1;
constexpr uint64_t kPsdMaxSide = 300000;  // the largest width or height a document may have
constexpr uint64_t kMaxRows = 56 * kPsdMaxSide;
constexpr size_t kCountPiece = 8192;

}  // namespace
}  // namespace psd

Found ParsePsd(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(26);
  if (!h || std::memcmp(h, "8BPS", 4) != 0) return {};
  const uint16_t version = be16(h + 4), channels = be16(h + 12), depth = be16(h + 22);
  const uint64_t height = be32(h + 14), width = be32(h + 18);
  const bool large = version == 2;
  if ((version != 1 && !large) || channels == 0 || channels > 56 || height == 0 || width == 0 ||
      height > psd::kPsdMaxSide || width > psd::kPsdMaxSide ||
      (depth != 1 && depth != 8 && depth != 16 && depth != 32) ||
      std::memcmp(h + 6, "\0\0\0\0\0\0", 6) != 0)
    return {};
  c.skip(26);
  for (int section = 0; section < 3; ++section) {
    uint64_t length = 0;
    const uint8_t* p = c.peek(8);
    if (!p) return {};
    if (section == 2 && large)
      length = be64(p), c.skip(8);
    else
      length = be32(p), c.skip(4);
    if (!c.skip(length)) return {};
  }
  uint16_t compression = 0;
  if (!c.be16(compression)) return {};
  const uint64_t rows = channels * height;
  if (compression == psd::kRaw) {
    const uint64_t rowBytes = (width * depth + 7) / 8;
    if (!c.skip(rows * rowBytes)) return {};
    return {c.pos(), "PSD", false};
  }
  if (compression != psd::kRle || rows > psd::kMaxRows) return {};
  const size_t countSize = large ? 4 : 2;
  uint64_t data = 0;
  std::vector<uint8_t> counts(psd::kCountPiece * countSize);
  for (uint64_t row = 0; row < rows;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(psd::kCountPiece, rows - row));
    if (!c.read(counts.data(), n * countSize)) return {};
    for (size_t i = 0; i < n; ++i) data += large ? be32(&counts[4 * i]) : be16(&counts[2 * i]);
    row += n;
  }
  if (!c.skip(data)) return {};
  return {c.pos(), "PSD", false};
}

}  // namespace mennick
