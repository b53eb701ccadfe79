// TIFF: the file ends where the last structure it points to ends, found by
// walking the IFD chain and the sub-IFDs (Exif, GPS, interoperability, sub
// images): each IFD itself, every value stored outside its entry, the image
// strips or tiles and an embedded JPEG thumbnail. Camera raw files built on
// TIFF are named by their content.
#include "ParserList.h"
#include "CameraRaw.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace mennick {
namespace tiff {
namespace {

constexpr size_t kMaxIfds = 64;
constexpr uint16_t kTiffMaxEntries = 4096;
// Offset and length arrays read in one walk, all IFDs together: directories
// that share one huge array cost no more than the array once.
constexpr uint64_t kMaxArrayValues = 1 << 20;

uint32_t typeSize(uint16_t type) {
  static const uint32_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  return type < 14 ? sizes[type] : 0;
}

class TiffWalk {
 public:
  TiffWalk(Cursor& c, bool little) : c_(c), little_(little) {}

  bool run(uint32_t firstIfd) {
    if (!schedule(firstIfd)) return false;
    while (!pending_.empty()) {
      uint32_t ifd = pending_.back();
      pending_.pop_back();
      if (!walkIfd(ifd)) return false;
    }
    return sawImage_;
  }
  uint64_t end() const { return end_; }

 private:
  uint32_t u16(const uint8_t* p) const { return little_ ? le16(p) : be16(p); }
  uint32_t u32(const uint8_t* p) const { return little_ ? le32(p) : be32(p); }

  bool extend(uint64_t offset, uint64_t length) {
    if (!c_.holds(offset, length)) return false;
    end_ = std::max(end_, offset + length);
    return true;
  }

  // Each IFD is walked once; false when there are too many.
  bool schedule(uint32_t ifd) {
    if (ifd == 0 || !visited_.insert(ifd).second) return true;
    if (visited_.size() > kMaxIfds) return false;
    pending_.push_back(ifd);
    return true;
  }

  bool readArray(const uint8_t* entry, std::vector<uint32_t>& out) {
    uint16_t type = u16(entry + 2);
    uint32_t count = u32(entry + 4);
    if ((type != 3 && type != 4 && type != 13) || count == 0 ||
        count > kMaxArrayValues - arrayValues_)
      return false;
    arrayValues_ += count;
    uint32_t size = typeSize(type);
    out.resize(count);
    if (count * size <= 4) {
      for (uint32_t i = 0; i < count; ++i)
        out[i] = size == 2 ? u16(entry + 8 + 2 * i) : u32(entry + 8);
      return true;
    }
    std::vector<uint8_t> raw(static_cast<size_t>(count) * size);
    if (!c_.seek(u32(entry + 8)) || !c_.read(raw.data(), raw.size())) return false;
    for (uint32_t i = 0; i < count; ++i) out[i] = size == 2 ? u16(&raw[2 * i]) : u32(&raw[4 * i]);
    return true;
  }

  bool addRanges(const uint8_t* offsetsEntry, const uint8_t* lengthsEntry) {
    std::vector<uint32_t> offsets, lengths;
    if (!readArray(offsetsEntry, offsets) || !readArray(lengthsEntry, lengths) ||
        offsets.size() != lengths.size())
      return false;
    for (size_t i = 0; i < offsets.size(); ++i)
      if (!extend(offsets[i], lengths[i])) return false;
    sawImage_ = true;
    return true;
  }

  bool walkIfd(uint32_t ifd) {
    uint16_t count = 0;
    if (!c_.seek(ifd)) return false;
    const uint8_t* p = c_.peek(2);
    if (!p || (count = static_cast<uint16_t>(u16(p))) == 0 || count > kTiffMaxEntries) return false;
    std::vector<uint8_t> entries(12u * count + 4);
    if (!c_.skip(2) || !c_.read(entries.data(), entries.size())) return false;
    if (!extend(ifd, 2 + entries.size())) return false;
    const uint8_t* byTag[6] =
        {};  // strip offsets, strip lengths, tile offsets, tile lengths, jpeg, jpeg length
    for (uint16_t i = 0; i < count; ++i) {
      const uint8_t* e = &entries[12u * i];
      uint16_t tag = static_cast<uint16_t>(u16(e)), type = static_cast<uint16_t>(u16(e + 2));
      uint64_t size = uint64_t(typeSize(type)) * u32(e + 4);
      if (typeSize(type) == 0) return false;
      if (size > 4 && !extend(u32(e + 8), size)) return false;
      switch (tag) {
        case 273:
          byTag[0] = e;
          break;
        case 279:
          byTag[1] = e;
          break;
        case 324:
          byTag[2] = e;
          break;
        case 325:
          byTag[3] = e;
          break;
        case 513:
          byTag[4] = e;
          break;
        case 514:
          byTag[5] = e;
          break;
        case 330: {  // sub images
          std::vector<uint32_t> subs;
          if (!readArray(e, subs)) return false;
          for (uint32_t sub : subs)
            if (!schedule(sub)) return false;
          break;
        }
        case 34665:
        case 34853:
        case 40965:  // Exif, GPS, interoperability
          if (!schedule(u32(e + 8))) return false;
          break;
      }
    }
    if (byTag[0] && byTag[1] && !addRanges(byTag[0], byTag[1])) return false;
    if (byTag[2] && byTag[3] && !addRanges(byTag[2], byTag[3])) return false;
    if (byTag[4] && byTag[5] && !extend(u32(byTag[4] + 8), u32(byTag[5] + 8))) return false;
    return schedule(u32(&entries[12u * count]));
  }

  Cursor& c_;
  bool little_;
  uint64_t end_ = 8;
  bool sawImage_ = false;
  std::set<uint32_t> visited_;
  std::vector<uint32_t> pending_;
  uint64_t arrayValues_ = 0;
};

}  // namespace
}  // namespace tiff

Found ParseTiff(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, std::min<uint64_t>(maxLength, 0xFFFFFFFFull));
  const uint8_t* h = c.peek(16);
  if (!h) return {};
  uint8_t header[16];
  std::memcpy(header, h, sizeof header);
  bool little = h[0] == 'I' && h[1] == 'I' && IsTiffMagic(le16(h + 2));
  bool big = h[0] == 'M' && h[1] == 'M' && IsTiffMagic(be16(h + 2));
  if (!little && !big) return {};
  uint32_t first = little ? le32(h + 4) : be32(h + 4);
  if (first < 8) return {};
  tiff::TiffWalk walk(c, little);
  if (!walk.run(first)) return {};
  return {walk.end(), TiffFlavour(c, header, little, first)};
}

}  // namespace mennick
