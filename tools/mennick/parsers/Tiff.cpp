// TIFF: the file ends where the last structure it points to ends, found by
// walking the IFD chain and the sub-IFDs (Exif, GPS, interoperability, sub
// images): each IFD itself, every value stored outside its entry, the image
// strips or tiles and an embedded JPEG thumbnail. Camera raw files built on
// TIFF are named by their content.
#include "ParserList.h"
#include "CameraRaw.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>
#include <optional>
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

constexpr uint32_t kValuesPerRead = 1024;

// The furthest end of the ranges that a stretch of an offset array and its
// length array name.
struct FurthestEnd {
  uint64_t furthest = 0;
  void add(const FurthestEnd& later) { furthest = std::max(furthest, later.furthest); }
};
// What the walk of an offset array depends on besides where it reaches and
// where the array ends: where its length array lies from it, how both are
// stored, and the cursor's limit (on the source).
struct ArraysKey {
  uint64_t lengthsFromOffsets = 0;
  uint32_t offsetSize = 0, lengthSize = 0;
  bool little = false;
  uint64_t limit = 0;
  bool operator==(const ArraysKey&) const = default;
};
using WalkedArrays = WalkedChains<FurthestEnd, ArraysKey>;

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

  // The strips or tiles that an offset and a length array name: each must
  // lie in the file, which ends past the furthest.
  bool addRanges(const uint8_t* offsetsEntry, const uint8_t* lengthsEntry) {
    const uint32_t count = u32(offsetsEntry + 4);
    const uint32_t offsetSize = typeSize(u16(offsetsEntry + 2)),
                   lengthSize = typeSize(u16(lengthsEntry + 2));
    if (u32(lengthsEntry + 4) != count) return false;
    uint64_t furthest = 0;
    if (uint64_t{count} * offsetSize > 4 && uint64_t{count} * lengthSize > 4) {
      if (!arraysCounted(offsetsEntry, lengthsEntry) ||
          !furthestOfArrays(u32(offsetsEntry + 8), u32(lengthsEntry + 8), count, offsetSize,
                            lengthSize, furthest))
        return false;
    } else {
      std::vector<uint32_t> offsets, lengths;
      if (!readArray(offsetsEntry, offsets) || !readArray(lengthsEntry, lengths)) return false;
      for (size_t i = 0; i < offsets.size(); ++i)
        furthest = std::max(furthest, uint64_t{offsets[i]} + lengths[i]);
    }
    if (!extend(0, furthest)) return false;
    sawImage_ = true;
    return true;
  }

  // Whether both arrays are of a kind that names ranges, within the values
  // one walk reads.
  bool arraysCounted(const uint8_t* offsetsEntry, const uint8_t* lengthsEntry) {
    for (const uint8_t* entry : {offsetsEntry, lengthsEntry}) {
      const uint16_t type = static_cast<uint16_t>(u16(entry + 2));
      const uint32_t count = u32(entry + 4);
      if ((type != 3 && type != 4 && type != 13) || count == 0 ||
          count > kMaxArrayValues - arrayValues_)
        return false;
      arrayValues_ += count;
    }
    return true;
  }

  // The furthest end of the `count` ranges whose offsets and lengths lie at
  // `offsetsAt` and `lengthsAt` (in the file), read side by side; a walk
  // that comes to an offset a walk before read, with its lengths as far
  // ahead, takes the furthest end of the rest from it.
  bool furthestOfArrays(uint64_t offsetsAt, uint64_t lengthsAt, uint32_t count, uint32_t offsetSize,
                        uint32_t lengthSize, uint64_t& furthest) {
    if (!c_.holds(offsetsAt, uint64_t{count} * offsetSize) ||
        !c_.holds(lengthsAt, uint64_t{count} * lengthSize))
      return false;
    const uint64_t origin = c_.origin(), offsetsEnd = offsetsAt + uint64_t{count} * offsetSize;
    WalkedArrays::Walk walk(
        c_.source(), "tiff range arrays",
        {lengthsAt - offsetsAt, offsetSize, lengthSize, little_, origin + c_.limit()},
        origin + offsetsEnd);
    using Closing = WalkedArrays::Closing;
    WalkedArrays::Ending ending{Closing::Open, origin + offsetsEnd, origin + offsetsEnd};
    std::vector<uint8_t> offsets, lengths;
    uint32_t i = 0, piece = 0, pieceTo = 0;  // the values read: [piece, pieceTo)
    while (i < count) {
      const uint64_t at = origin + offsetsAt + uint64_t{i} * offsetSize;
      if (const auto known = walk.known(at)) {
        walk.take(at, *known);
        furthest = std::max(furthest, known->tally.furthest);
        if (known->ends) {
          ending = known->ending;
          break;
        }
        i = static_cast<uint32_t>((known->goOnAt - origin - offsetsAt) / offsetSize);
        continue;
      }
      if (i < piece || i >= pieceTo) {
        piece = i;
        pieceTo = i + std::min(count - i, kValuesPerRead);
        offsets.resize(size_t{pieceTo - piece} * offsetSize);
        lengths.resize(size_t{pieceTo - piece} * lengthSize);
        if (!c_.seek(offsetsAt + uint64_t{i} * offsetSize) ||
            !c_.read(offsets.data(), offsets.size()) ||
            !c_.seek(lengthsAt + uint64_t{i} * lengthSize) ||
            !c_.read(lengths.data(), lengths.size())) {
          ending = {Closing::Broke, at, at};
          break;
        }
      }
      const uint64_t end = uint64_t{value(&offsets[size_t{i - piece} * offsetSize], offsetSize)} +
                           value(&lengths[size_t{i - piece} * lengthSize], lengthSize);
      furthest = std::max(furthest, end);
      walk.passed(at, {end});
      ++i;
    }
    walk.ended(ending);
    return ending.closing == Closing::Open;
  }

  uint32_t value(const uint8_t* p, uint32_t size) const { return size == 2 ? u16(p) : u32(p); }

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
