// Matroska and WebM: the EBML header, whose document type names the format,
// then the segment, walked over its top-level elements, each by its own
// size, and into each cluster over its blocks: a segment whose size is
// given is as long as that walk proves, a cluster filled exactly by its
// blocks and other children, and an element whose bytes nothing checks (a
// block, an attachment) at most 32 MiB. A segment whose walk breaks before
// its size is reached is cut short where the last element that read right
// ends (the rest may lie elsewhere); one whose size is unknown ends where
// its walk does. A cluster whose size is unknown ends where an element
// that is none of its children begins. Where a walk comes to an element a
// walk before read right, it ends as that one did (WalkedChains.h). An EBML header begins only a
// file: inside the unchecked span of another, a file found is one of its own.
// A cluster whose children unreadable sectors broke is taken by its size;
// past a top-level element's header among them, the walk goes on at the
// first cluster whose children walk right.
#include "ParserList.h"
#include "PastHoles.h"
#include "WalkedChains.h"
#include "../Cursor.h"
#include "../Source.h"

#include <optional>
#include <string_view>

namespace mennick {
namespace matroska {
namespace {

constexpr uint32_t kEbml = 0x1A45DFA3, kSegment = 0x18538067, kDocType = 0x4282;
constexpr uint32_t kCluster = 0x1F43B675;
constexpr std::string_view kClusterMark("\x1F\x43\xB6\x75", 4);
constexpr uint64_t kMaxHeader = 4096;
constexpr uint64_t kUncheckedBytes = 32ull << 20;
constexpr uint32_t kSegmentChildren[] = {0x114D9B74, 0x1549A966, 0x1654AE6B, 0x1F43B675, 0x1C53BB6B,
                                         0x1941A469, 0x1043A770, 0x1254C367, 0xEC,       0xBF};
// a cluster's: its time, position, previous size, simple block, block
// group, encrypted block, silent tracks, padding, checksum
constexpr uint32_t kClusterChildren[] = {0xE7, 0xA7, 0xAB, 0xA3, 0xA0, 0xAF, 0x5854, 0xEC, 0xBF};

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

template <size_t N>
bool isAmong(uint64_t id, const uint32_t (&ids)[N]) {
  for (uint32_t known : ids)
    if (id == known) return true;
  return false;
}

// How a cluster's children ended, past the records: where an element that
// is none of them begins (a cluster whose size is unknown ends there).
struct ClusterEnd {
  bool atAnother = false;
  void add(const ClusterEnd& later) { atAnother |= later.atAnother; }
};
using WalkedChildren = WalkedChains<ClusterEnd, uint64_t>;
using WalkedElements = WalkedChains<NoTally, uint64_t>;

// The cluster's children from the position up to `end` (UINT64_MAX: its
// size is unknown, and it ends before the first element that is no child
// of a cluster); whether they walk, the cursor left where they end. A walk
// that comes to a child a walk before read right goes on as that one did.
bool walkCluster(Cursor& c, uint64_t end) {
  const uint64_t origin = c.origin();
  WalkedChildren::Walk walk(c.source(), "matroska cluster children", origin + c.limit(),
                            end == UINT64_MAX ? end : origin + end);
  using Closing = WalkedChildren::Closing;
  WalkedChildren::Ending ending;
  for (;;) {
    const uint64_t at = c.pos();
    if (at >= end) {
      ending = {Closing::Open, origin + at, origin + at};
      break;
    }
    if (const auto known = walk.follow(c, origin + at)) {
      if (!known->ends) continue;
      ending = known->ending;
      break;
    }
    uint64_t id = 0, size = 0;
    bool unknown = false;
    if (!readVint(c, true, id) || !isAmong(id, kClusterChildren)) {
      // (an element read over unreadable sectors is not known to be another)
      ending = {
          Closing::Broke, origin + at, origin + at, {c.holeIn(at, c.pos()) == Cursor::kNoHole}};
      break;
    }
    if (!readVint(c, false, size, &unknown) || unknown || size > kUncheckedBytes) {
      ending = {Closing::Broke, origin + at, origin + at};
      break;
    }
    if (size >
        end - c.pos()) {  // it runs past the cluster's end: another cluster's end may hold it
      ending = {Closing::Open, origin + at, origin + at};
      break;
    }
    if (!c.skip(size)) {
      ending = {Closing::Broke, origin + at, origin + at};
      break;
    }
    walk.passed(origin + at);
  }
  walk.ended(ending);
  c.seek(ending.at - origin);
  return ending.closing == Closing::Open ? ending.at == origin + end
                                         : end == UINT64_MAX && ending.tally.atAnother;
}

// How one top-level element of the segment at the position reads.
enum class Element { Right, Wrong, PastTheEnd };

// The top-level element of the segment at the position, walked whole
// within `end`.
Element walkSegmentChild(Cursor& c, uint64_t end) {
  uint64_t id = 0, size = 0;
  bool unknown = false;
  if (!readVint(c, true, id) || !isAmong(id, kSegmentChildren) ||
      !readVint(c, false, size, &unknown))
    return Element::Wrong;
  if (id == kCluster && unknown) {
    if (!walkCluster(c, UINT64_MAX)) return Element::Wrong;
    return c.pos() <= end ? Element::Right : Element::PastTheEnd;
  }
  if (id != kCluster && (unknown || size > kUncheckedBytes)) return Element::Wrong;
  if (size > end - c.pos()) return Element::PastTheEnd;
  if (id == kCluster) {
    // (a cluster whose children unreadable sectors broke is taken by its size)
    const uint64_t children = c.pos();
    return walkCluster(c, children + size) ||
                   (c.holeIn(children, c.readTo()) != Cursor::kNoHole && c.seek(children + size))
               ? Element::Right
               : Element::Wrong;
  }
  return c.skip(size) ? Element::Right : Element::Wrong;
}

// Past unreadable sectors that broke the walk at the top-level element at
// `at`: moves the cursor to the first cluster within an unchecked element's
// length of their end whose children walk right.
bool clusterPast(Cursor& c, uint64_t at, uint64_t end) {
  return FindMarkedPlace(c, kClusterMark, PastHole(c, at, c.readTo()), kUncheckedBytes,
                         [&](uint64_t) { return walkSegmentChild(c, end) == Element::Right; });
}

// The file at the cursor: its header, then its segment, walked.
Found parseSegment(Cursor& c) {
  uint64_t id = 0, size = 0;
  bool unknown = false;
  if (!readVint(c, true, id) || id != kEbml || !readVint(c, false, size) || size > kMaxHeader)
    return {};
  const uint64_t headerEnd = c.pos() + size;
  std::string_view format = docType(c, headerEnd);
  if (format.empty() || !c.seek(headerEnd)) return {};
  if (!readVint(c, true, id) || id != kSegment || !readVint(c, false, size, &unknown)) return {};
  const uint64_t body = c.pos();
  if (!unknown && !c.holds(body, size)) return {};
  const uint64_t end = unknown ? UINT64_MAX : body + size;
  // (the elements of a segment whose size is unknown go on to the source's end)
  const uint64_t origin = c.origin();
  WalkedElements::Walk walk(c.source(), "matroska segment elements", origin + c.limit(),
                            unknown ? UINT64_MAX : origin + end);
  using Closing = WalkedElements::Closing;
  uint64_t walked = body;
  WalkedElements::Ending ending;
  for (;;) {
    if (walked >= end) {
      ending = {Closing::Open, origin + walked, origin + walked};
      break;
    }
    if (const auto known = walk.follow(c, origin + walked)) {
      walked = c.pos();
      if (!known->ends) continue;
      ending = known->ending;
      break;
    }
    c.beginReads();
    const Element element = walkSegmentChild(c, end);
    if (element == Element::Wrong && clusterPast(c, walked, end)) {
      walked = c.pos();
      continue;
    }
    if (element != Element::Right) {
      ending = {element == Element::Wrong ? Closing::Broke : Closing::Open, origin + walked,
                origin + walked};
      break;
    }
    walk.passed(origin + walked);
    walked = c.pos();
  }
  walk.ended(ending);
  walked = ending.at - origin;
  if (unknown || walked == end) return {walked, format, false};
  if (walked == body) return {};
  Found cut{walked, format, false};
  cut.cutShort = true;
  return cut;
}

}  // namespace
}  // namespace matroska

Found ParseMatroska(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  return AsItsOwnFile(matroska::parseSegment(c));
}

}  // namespace mennick
