#include "IsoMediaBoxes.h"

#include "../Bytes.h"
#include "../Source.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

namespace mennick {
namespace iso_media_boxes {
namespace {

constexpr uint64_t kUncheckedBoxBytes = 8ull << 20;  // a box nothing inside checks, at most
constexpr int kMaxWalkedBoxes = 1 << 14;             // in one top-level box
constexpr int kMaxBoxDepth = 8;
constexpr size_t kHeaderAmong = 4;     // a movie's or fragment's header is among its first children
constexpr size_t kBodyBytesRead = 12;  // of each box: a table's version, flags and counts
constexpr uint64_t kTableSlackBytes = 16;  // past the entries a table's count names, at most

enum class Kind {
  Children,      // boxes that fill it
  Entries,       // a version and flags, a count, then that many boxes
  Header,        // of the size its version gives
  Table,         // a version and flags, a count, then that many entries of one size
  SampleSizes,   // "stsz": one size for all samples, or a size per sample
  CompactSizes,  // "stz2": a size per sample in 4, 8 or 16 bits
  FragmentRun,   // "trun": per sample, the fields its flags name
  Unchecked,
};

struct BoxRule {
  std::string_view type;
  Kind kind;
  // Header: the box's size with version 0 and 1; Table: an entry's bytes
  std::array<uint32_t, 2> sizes = {};
  // Children: the kinds it must hold (the first among its first children,
  // where `headerFirst`)
  std::array<std::string_view, 2> holds = {};
  bool headerFirst = false;
};

constexpr BoxRule kBoxRules[] = {
    {"moov", Kind::Children, {}, {"mvhd"}, true},
    {"moof", Kind::Children, {}, {"mfhd"}, true},
    {"trak", Kind::Children, {}, {"tkhd", "mdia"}},
    {"mdia", Kind::Children, {}, {"mdhd"}},
    {"traf", Kind::Children, {}, {"tfhd"}},
    {"minf", Kind::Children},
    {"stbl", Kind::Children},
    {"dinf", Kind::Children},
    {"edts", Kind::Children},
    {"mvex", Kind::Children},
    {"stsd", Kind::Entries},
    {"dref", Kind::Entries},
    {"mvhd", Kind::Header, {108, 120}},
    {"tkhd", Kind::Header, {92, 104}},
    {"mdhd", Kind::Header, {32, 44}},
    {"mfhd", Kind::Header, {16, 16}},
    {"stts", Kind::Table, {8, 8}},
    {"ctts", Kind::Table, {8, 8}},
    {"stss", Kind::Table, {4, 4}},
    {"stps", Kind::Table, {4, 4}},
    {"stsc", Kind::Table, {12, 12}},
    {"stco", Kind::Table, {4, 4}},
    {"co64", Kind::Table, {8, 8}},
    {"elst", Kind::Table, {12, 20}},
    {"stsz", Kind::SampleSizes},
    {"stz2", Kind::CompactSizes},
    {"trun", Kind::FragmentRun},
};

const BoxRule& ruleFor(std::string_view type) {
  static constexpr BoxRule kUnchecked{"", Kind::Unchecked};
  for (const BoxRule& rule : kBoxRules)
    if (rule.type == type) return rule;
  return kUnchecked;
}

// A box's type is four printable letters (or the copyright sign that
// QuickTime's text boxes begin with).
bool printableType(const uint8_t* type) {
  return std::all_of(type, type + 4,
                     [](uint8_t c) { return (c >= 0x20 && c < 0x7F) || c == 0xA9; });
}

// A table's body (past the box header) needs this many bytes for the
// entries its count names, by its first `read` bytes; nothing where they
// are too few or wrong.
std::optional<uint64_t> tableBytes(const BoxRule& rule, const uint8_t* body, size_t read) {
  const size_t counted = rule.kind == Kind::SampleSizes || rule.kind == Kind::CompactSizes ? 12 : 8;
  if (read < counted) return std::nullopt;
  const uint8_t version = body[0];
  const uint32_t flags = be32(body) & 0xFFFFFF;
  switch (rule.kind) {
    case Kind::Table:
      return 8 + uint64_t{be32(body + 4)} * rule.sizes[version == 1];
    case Kind::SampleSizes:
      return 12 + (be32(body + 4) ? 0 : 4 * uint64_t{be32(body + 8)});
    case Kind::CompactSizes: {
      const unsigned bits = body[7];
      if (bits != 4 && bits != 8 && bits != 16) return std::nullopt;
      return 12 + (uint64_t{be32(body + 8)} * bits + 7) / 8;
    }
    case Kind::FragmentRun: {
      const uint64_t fields = (flags & 1 ? 4 : 0) + (flags & 4 ? 4 : 0);
      return 8 + fields + uint64_t{be32(body + 4)} * 4 * std::popcount(flags & 0xF00);
    }
    default:
      return std::nullopt;
  }
}

struct Box {
  uint64_t at = 0, size = 0;
  size_t header = 0;
  std::array<uint8_t, 16 + kBodyBytesRead> bytes{};
  size_t bodyRead = 0;  // of the body's first bytes, how many `bytes` holds
  std::string_view type() const { return {reinterpret_cast<const char*>(bytes.data() + 4), 4}; }
  const uint8_t* body() const { return bytes.data() + header; }
  uint64_t end() const { return at + size; }
};

// One walk of a top-level box's children, down to the source's readable
// end: a box that runs past it holds what the source holds of it (the
// file may go on elsewhere).
class BoxWalk {
 public:
  BoxWalk(Source& source, uint64_t readableEnd) : source_(source), readableEnd_(readableEnd) {}

  // Whether the boxes from `from` to `to` fill that stretch, each as its
  // kind requires, among them those `rule` names; a rest of fewer than 8
  // bytes is zeros (a list's end mark).
  bool fill(const BoxRule& rule, uint64_t from, uint64_t to, int depth) {
    std::array<bool, 2> held = {rule.holds[0].empty(), rule.holds[1].empty()};
    size_t children = 0;
    uint64_t at = from;
    for (; to - at >= 8; ++children) {
      std::optional<Box> box;
      if (!read(at, to, box)) return false;
      if (!box) return true;  // the rest lies past the source's end
      if (!holds(*box, depth)) return false;
      for (size_t i = 0; i < held.size(); ++i)
        held[i] |=
            box->type() == rule.holds[i] && (i || !rule.headerFirst || children < kHeaderAmong);
      at = box->end();
    }
    return held[0] && held[1] && zeros(at, to);
  }

 private:
  // The box at `at`, which must end by `to`; nothing (and true) where its
  // header lies past the source's readable end, false where it is no box.
  bool read(uint64_t at, uint64_t to, std::optional<Box>& out) {
    if (++walked_ > kMaxWalkedBoxes) return false;
    Box box;
    box.at = at;
    const uint64_t wanted = std::min<uint64_t>(box.bytes.size(), to - at);
    const uint64_t readable = at < readableEnd_ ? std::min(wanted, readableEnd_ - at) : 0;
    const size_t got = source_.read(at, box.bytes.data(), static_cast<size_t>(readable));
    const bool cut = readable < wanted;
    if (got < 8) return cut;
    box.size = be32(box.bytes.data());
    box.header = 8;
    if (box.size == 1) {
      if (got < 16) return cut;
      box.size = be64(box.bytes.data() + 8);
      box.header = 16;
    }
    if (box.size < box.header || box.size > to - at || !printableType(box.bytes.data() + 4))
      return false;
    box.bodyRead = static_cast<size_t>(std::min<uint64_t>(got - box.header, box.size - box.header));
    out = box;
    return true;
  }

  // Whether `box` is as its kind requires, as far as the source holds it.
  bool holds(const Box& box, int depth) {
    const BoxRule& rule = ruleFor(box.type());
    const uint64_t bodySize = box.size - box.header;
    const bool cut =
        box.at + box.header + std::min<uint64_t>(bodySize, kBodyBytesRead) > readableEnd_;
    switch (rule.kind) {
      case Kind::Unchecked:
        return box.size <= kUncheckedBoxBytes;
      case Kind::Header:
        return cut || (box.bodyRead >= 1 && box.size == rule.sizes[box.body()[0] == 1]);
      case Kind::Children:
        return depth < kMaxBoxDepth && fill(rule, box.at + box.header, box.end(), depth + 1);
      case Kind::Entries:
        return cut || (bodySize >= 8 && entries(box, be32(box.body() + 4)));
      default:
        if (cut) return true;
        const std::optional<uint64_t> needed = tableBytes(rule, box.body(), box.bodyRead);
        return needed && *needed <= bodySize && bodySize - *needed <= kTableSlackBytes;
    }
  }

  // Whether the `count` boxes of a list (sample descriptions, data
  // references) lie one after the other in `list` past its count.
  bool entries(const Box& list, uint64_t count) {
    uint64_t at = list.at + list.header + 8;
    for (uint64_t i = 0; i < count; ++i) {
      std::optional<Box> entry;
      if (!read(at, list.end(), entry)) return false;
      if (!entry) return true;
      if (entry->size > kUncheckedBoxBytes) return false;
      at = entry->end();
    }
    return list.end() - at <= kUncheckedBoxBytes;
  }

  // Whether the bytes from `at` to `to` (fewer than 8) are zeros, as far as
  // the source holds them.
  bool zeros(uint64_t at, uint64_t to) {
    std::array<uint8_t, 8> rest{};
    const uint64_t readable = at < readableEnd_ ? std::min(to, readableEnd_) - at : 0;
    const size_t got = source_.read(at, rest.data(), static_cast<size_t>(readable));
    return std::all_of(rest.begin(), rest.begin() + got, [](uint8_t b) { return b == 0; });
  }

  Source& source_;
  const uint64_t readableEnd_;
  int walked_ = 0;
};

}  // namespace
}  // namespace iso_media_boxes

bool BoxHoldsItsChildren(Source& source, uint64_t at, std::string_view type, uint64_t size,
                         size_t header, uint64_t readableEnd) {
  iso_media_boxes::BoxWalk walk(source, std::min(readableEnd, source.size()));
  if (type == "moov" || type == "moof")
    return walk.fill(iso_media_boxes::ruleFor(type), at + header, at + size, 1);
  if (type != "meta") return true;
  // a picture's meta box: a version and flags (where QuickTime's has none),
  // then its children, the handler box among them
  uint8_t versionAndFlags[4] = {1};
  if (size - header >= 4) source.read(at + header, versionAndFlags, 4);
  const size_t full = be32(versionAndFlags) == 0 ? 4 : 0;
  static constexpr iso_media_boxes::BoxRule kPictureMeta{
      "meta", iso_media_boxes::Kind::Children, {}, {"hdlr"}};
  return walk.fill(kPictureMeta, at + header + full, at + size, 1);
}

}  // namespace mennick
