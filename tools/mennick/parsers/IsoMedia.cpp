// ISO base media (MP4, MOV, M4A, M4V, 3GP, 3G2, F4V): a walk over the top-level boxes,
// each by its 32- or 64-bit size, while the boxes are of top-level kinds; a
// movie box must be among them. A movie, fragment or meta box is as long as
// the walk of its children proves (IsoMediaBoxes.h): a bare "moov" with a
// plausible size in random bytes is no movie, nor one whose header box
// alone reads right. The brand in the file-type box names the format; a
// QuickTime file without one is a MOV, and only a file's start has one
// (inside another movie's span, a file that begins with it is a file of
// its own). HEIF and AV1 pictures (HEIC, AVIF) use the same boxes, with a
// meta box in place of the movie box. A box that holds unreadable sectors
// is taken by its size where its children do not read right; where a box's
// header holds them, the file is cut short there.
#include "ParserList.h"
#include "IsoMediaBoxes.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace mennick {
namespace iso_media {
namespace {

bool isIsoMediaTopLevelBox(std::string_view type) {
  static constexpr std::string_view kTypes[] = {
      "ftyp", "moov", "mdat", "free", "skip", "wide", "uuid", "meta", "pdin", "moof",
      "mfra", "sidx", "styp", "pnot", "junk", "udta", "prft", "emsg", "ssix"};
  for (std::string_view known : kTypes)
    if (type == known) return true;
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

// What the top-level boxes of a stretch hold: a movie or fragment, a meta
// box (a picture's movie), a file-type box (which only a file's start has).
struct BoxesSeen {
  bool movie = false, meta = false, fileType = false;
  void add(const BoxesSeen& later) {
    movie |= later.movie;
    meta |= later.meta;
    fileType |= later.fileType;
  }
};

}  // namespace
}  // namespace iso_media

Found ParseIsoMedia(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  std::string_view format = "MOV";
  bool startsWithFileType = false;
  iso_media::BoxesSeen seen;
  // a walk that comes to a box a walk before read right ends as that one
  // did (its walk depends on the cursor's limit)
  using WalkedBoxes = WalkedChains<iso_media::BoxesSeen, uint64_t>;
  WalkedBoxes::Walk walk(source, "iso media top-level boxes", start + c.limit(), UINT64_MAX);
  std::optional<WalkedBoxes::Ending> taken;
  for (int boxes = 0;; ++boxes) {
    const uint64_t at = c.pos();
    if (const auto known = boxes > 0 ? walk.follow(c, start + at) : std::nullopt) {
      seen.add(known->tally);
      if (!known->ends) continue;
      taken = known->ending;
      break;
    }
    const uint8_t* h = c.peek(8);
    if (!h) break;
    // a copy: the box's bytes live only until the cursor's next call
    const std::string type(reinterpret_cast<const char*>(h + 4), 4);
    if (!iso_media::isIsoMediaTopLevelBox(type)) break;
    uint64_t size = be32(h);
    const size_t header = size == 1 ? 16 : 8;
    if (size == 1) {
      if (!(h = c.peek(16))) break;
      size = be64(h + 8);
    }
    // (a box whose children unreadable sectors broke is taken by its size)
    if (size < 8 ||
        (!BoxHoldsItsChildren(c.source(), c.origin() + c.pos(), type, size, header,
                              c.origin() + c.limit()) &&
         c.holeIn(c.pos(), c.pos() + size) == Cursor::kNoHole) ||
        !c.holds(c.pos(), size))
      break;
    const iso_media::BoxesSeen box{type == "moov" || type == "moof", type == "meta",
                                   type == "ftyp"};
    if (boxes == 0 && type == "ftyp") {
      if (size < 16 || !(h = c.peek(16))) return {};
      format = iso_media::formatByBrand(std::string_view(reinterpret_cast<const char*>(h + 8), 4));
      if (format.empty()) return {};
      startsWithFileType = true;
    } else if (boxes == 0 && type != "moov" && type != "wide" && type != "mdat" && type != "free" &&
               type != "skip") {
      return {};
    }
    // (a file-type box past the first ends the walk: no file holds one there)
    seen.add(boxes == 0 ? iso_media::BoxesSeen{box.movie, box.meta, false} : box);
    c.skip(size);
    walk.passed(start + at, box);
    if (seen.fileType) break;
  }
  walk.ended(
      taken ? *taken
            : WalkedBoxes::Ending{WalkedBoxes::Closing::Broke, start + c.pos(), start + c.pos()});
  const bool sawMovie = seen.movie || ((format == "HEIC" || format == "AVIF") && seen.meta);
  if (seen.fileType || !sawMovie) return {};
  Found found{c.pos(), format, false};
  found.startsItsOwnFile = startsWithFileType;
  // (a box header read over unreadable sectors: the file may go on past them)
  found.cutShort = !taken && c.holeIn(c.pos(), c.pos() + 16) != Cursor::kNoHole;
  return found;
}

}  // namespace mennick
