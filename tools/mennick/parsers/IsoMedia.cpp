// ISO base media (MP4, MOV, M4A, M4V, 3GP, 3G2, F4V): a walk over the top-level boxes,
// each by its 32- or 64-bit size, while the boxes are of top-level kinds; a
// movie box must be among them, holding the header box its kind requires
// among its first children (a movie header in a movie box, a fragment
// header in a fragment box): a bare "moov" with a plausible size in random
// bytes is no movie. The brand in the file-type box names the format; a
// QuickTime file without one is a MOV. HEIF and AV1 pictures (HEIC, AVIF)
// use the same boxes, with a meta box in place of the movie box.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace mennick {
namespace {

bool isIsoMediaTopLevelBox(std::string_view type) {
  static constexpr std::string_view kTypes[] = {
      "ftyp", "moov", "mdat", "free", "skip", "wide", "uuid", "meta", "pdin", "moof",
      "mfra", "sidx", "styp", "pnot", "junk", "udta", "prft", "emsg", "ssix"};
  for (std::string_view known : kTypes)
    if (type == known) return true;
  return false;
}

constexpr size_t kFirstChildren = 4;  // the header box is looked for among these
constexpr size_t kChildBytes = 4096;  // and within this many bytes of the box

// Whether a movie or fragment box of `size` bytes, with `header` bytes of
// its own header, at the cursor holds the header box its kind requires.
bool holdsItsHeader(Cursor& c, std::string_view type, uint64_t size, size_t header) {
  const std::string_view wanted = type == "moov" ? "mvhd" : type == "moof" ? "mfhd" : "";
  if (wanted.empty()) return true;
  size_t available = 0;
  const uint8_t* box = c.span(header + 8, available);
  if (!box) return false;
  const uint64_t end = std::min<uint64_t>({size, available, kChildBytes});
  uint64_t at = header;
  for (size_t child = 0; child < kFirstChildren && at + 8 <= end; ++child) {
    const uint64_t childSize = be32(box + at);
    if (std::string_view(reinterpret_cast<const char*>(box + at + 4), 4) == wanted)
      return wanted == "mvhd" ? childSize == 108 || childSize == 120 : childSize == 16;
    if (childSize < 8 || childSize > size - at) return false;
    at += childSize;
  }
  return false;
}

std::string_view formatByBrand(std::string_view brand) {
  if (brand == "qt  ") return "MOV";
  if (brand == "M4A " || brand == "M4B " || brand == "M4P ") return "M4A";
  if (brand.starts_with("M4V")) return "M4V";
  if (brand.starts_with("3gp")) return "3GP";
  if (brand.starts_with("3g2")) return "3G2";
  if (brand.starts_with("f4v") || brand.starts_with("f4p")) return "F4V";
  if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1") return "HEIC";
  if (brand == "crx ") return "CR3";  // Canon's raw pictures, in a movie's boxes
  if (brand == "avif" || brand == "avis") return "AVIF";
  return "MP4";
}

}  // namespace

Found ParseIsoMedia(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  std::string_view format = "MOV";
  bool sawMovie = false;
  for (int boxes = 0;; ++boxes) {
    const uint8_t* h = c.peek(8);
    if (!h) break;
    // a copy: the box's bytes live only until the cursor's next call
    const std::string type(reinterpret_cast<const char*>(h + 4), 4);
    if (!isIsoMediaTopLevelBox(type)) break;
    uint64_t size = be32(h);
    const size_t header = size == 1 ? 16 : 8;
    if (size == 1) {
      if (!(h = c.peek(16))) break;
      size = be64(h + 8);
    }
    if (size < 8 || !holdsItsHeader(c, type, size, header) || !c.holds(c.pos(), size)) break;
    if (type == "ftyp") {
      if (boxes != 0 || size < 16 || !(h = c.peek(16))) return {};
      format = formatByBrand(std::string_view(reinterpret_cast<const char*>(h + 8), 4));
      if (format.empty()) return {};
    } else if (boxes == 0 && type != "moov" && type != "wide" && type != "mdat" && type != "free" &&
               type != "skip") {
      return {};
    }
    sawMovie |= type == "moov" || type == "moof" ||
                ((format == "HEIC" || format == "AVIF") && type == "meta");
    c.skip(size);
  }
  return sawMovie ? Found{c.pos(), format, false} : Found{};
}

}  // namespace mennick
