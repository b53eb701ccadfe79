// ZIP: a walk through the local entries (each by its sizes, or by its data
// descriptor when the sizes follow the data), the central directory and the
// end record with its comment. The entry names tell the office documents
// and programs built on ZIP apart from plain archives (OOXML by their parts,
// OpenDocument by its media type, Android packages by their manifest, Java
// archives by theirs). Checked: each local entry and directory record where
// the one before it ends. Past unreadable sectors the walk goes on at the
// next local header, directory record or end record.
#include "ParserList.h"
#include "BrokenWalks.h"
#include "Crc32.h"
#include "GapSearch.h"
#include "Inflate.h"
#include "WalkedChains.h"
#include "OpenDocument.h"
#include "../Bytes.h"
#include "../Cursor.h"
#include "../Source.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

namespace mennick {
namespace zip {
namespace {

constexpr uint32_t kLocal = 0x04034b50, kCentral = 0x02014b50, kEnd = 0x06054b50;
constexpr uint32_t kEnd64 = 0x06064b50, kLocator64 = 0x07064b50, kDescriptor = 0x08074b50;
constexpr uint32_t kSignature = 0x05054b50;
constexpr uint32_t kZipMaxEntries = 1u << 20;
// The search for the second piece of an archive split around other data.
constexpr uint64_t kMaxGap = 64ull << 20;   // the most bytes between the pieces
constexpr uint64_t kMaxGapTries = 1 << 16;  // joins walked, at the most
constexpr size_t kZipInflatePiece = 256 * 1024;

struct Kind {
  bool contentTypes = false, word = false, excel = false, powerpoint = false;
  bool androidManifest = false, javaManifest = false;
  std::string_view openDocument;
  std::string_view name() const {
    if (!openDocument.empty()) return openDocument;
    if (contentTypes && word) return "DOCX";
    if (contentTypes && excel) return "XLSX";
    if (contentTypes && powerpoint) return "PPTX";
    if (androidManifest) return "APK";
    if (javaManifest) return "JAR";
    return "ZIP";
  }
  void note(const std::string& entry) {
    contentTypes |= entry == "[Content_Types].xml";
    word |= entry.starts_with("word/");
    excel |= entry.starts_with("xl/");
    powerpoint |= entry.starts_with("ppt/");
    androidManifest |= entry == "AndroidManifest.xml";
    javaManifest |= entry == "META-INF/MANIFEST.MF";
  }
  // What `other`'s entries tell besides (its media type is its first entry's own).
  void include(const Kind& other) {
    contentTypes |= other.contentTypes;
    word |= other.word;
    excel |= other.excel;
    powerpoint |= other.powerpoint;
    androidManifest |= other.androidManifest;
    javaManifest |= other.javaManifest;
  }
};

// A local record the walk reached (from the cursor's start), and what its
// entry's name tells (where the walk read it): the kind, and the media type
// where it is a stored "mimetype" entry.
struct ReachedRecord {
  uint64_t at = 0;
  bool named = false;
  Kind kind;
  // the records from here on, as a walk before read them (their heads kept then)
  bool known = false;
};

// What local records tell together, as a walk before read them: the kind
// their entries name, and the last of them that the next record followed.
struct RecordsTally {
  Kind kind;
  uint64_t chainedAt = 0;  // on the source
  void add(const RecordsTally& later) {
    kind.include(later.kind);
    chainedAt = std::max(chainedAt, later.chainedAt);
  }
};
// (a walk of them depends on the cursor's limit)
using WalkedRecords = WalkedChains<RecordsTally, uint64_t>;

// Finds the data descriptor that closes an entry whose sizes follow its data:
// the first descriptor signature whose compressed size matches the distance.
bool skipToDescriptorEnd(Cursor& c, uint64_t dataStart) {
  const uint64_t start = c.origin();
  ForwardSearch& descriptors = c.source().search("PK\x07\x08");
  for (uint64_t from = start + c.pos();;) {
    const uint64_t at = descriptors.next(from, start + c.limit());
    if (at == ForwardSearch::kNone || !c.seek(at - start)) return false;
    const uint8_t* d = c.peek(24);
    if (!d) return false;
    uint64_t distance = c.pos() - dataStart;
    if (le32(d + 8) == distance) return c.skip(16);
    if (le64(d + 8) == distance) return c.skip(24);
    from = at + 1;
  }
}

// Past unreadable sectors that the record the walk stands on lies in, or
// the record before it (from `before` on) that led there: moves the cursor
// to the first local header, directory record or end record from their end
// on. False where no such sectors are, or no record follows them.
bool recordsGoOnPastHole(Cursor& c, uint64_t before) {
  const uint64_t hole = c.holeIn(before, c.pos() + 46);
  if (hole == Cursor::kNoHole) return false;
  const uint64_t from = c.origin() + c.holeEnd(hole), to = c.origin() + c.limit();
  uint64_t next = ForwardSearch::kNone;
  for (const char* signature : {"PK\x03\x04", "PK\x01\x02", "PK\x05\x06"})
    next = std::min(next, c.source().search(signature).next(from, to));
  return next != ForwardSearch::kNone && c.seek(next - c.origin());
}

// The 64-bit compressed size from a zip64 extra field, when present.
uint64_t zip64CompressedSize(const uint8_t* extra, uint16_t length, uint32_t size32,
                             uint32_t usize32) {
  for (uint16_t at = 0; at + 4 <= length;) {
    uint16_t id = le16(extra + at), size = le16(extra + at + 2);
    if (at + 4u + size > length) break;
    if (id == 1) {
      const uint8_t* field = extra + at + 4;
      int index = usize32 == 0xFFFFFFFF ? 1 : 0;  // the uncompressed size comes first
      if (size >= 8u * (index + 1)) return le64(field + 8 * index);
    }
    at = static_cast<uint16_t>(at + 4 + size);
  }
  return size32;
}

// The last member the walk read, and where the walk failed (0: it did not).
struct Walked {
  uint64_t dataStart = 0, size = 0;
  uint32_t crc = 0;
  uint16_t method = 0;
  bool sizesFollow = false;
  uint64_t failedAt = 0;
  // The end of the last member whose local record chained to the next
  // record, and what the entries so far tell of the archive's kind.
  uint64_t chainedEnd = 0;
  std::string_view kind;
};

// The walk from the cursor's start; the local records it reaches go into
// `reached` where it is given.
Found walkZip(Cursor& c, Walked& walked, std::vector<ReachedRecord>* reached = nullptr);

// The local records after the first that a broken walk reached are heads of
// archives whose walks break where it did: each keeps the part up to where
// the records stop chaining (`chainedEnd`, from the cursor's start), where
// that lies past it, named by its entries and those after it.
void passedHeads(const Cursor& c, uint64_t chainedEnd, const std::vector<ReachedRecord>& reached,
                 std::vector<PassedHead>& heads) {
  Kind after;  // the entries from the record in hand on
  bool laterNamed = false;
  for (auto record = reached.rbegin(); record != reached.rend(); ++record) {
    after.include(record->kind);
    if (record->at > 0 && !record->known) {
      Kind own = after;
      // (its media type names the archive once a later entry is read)
      if (laterNamed) own.openDocument = record->kind.openDocument;
      heads.push_back({c.origin() + record->at,
                       chainedEnd > record->at ? c.origin() + chainedEnd : 0, own.name(), true});
    }
    laterNamed |= record->named;
  }
}

// An archive whose walk breaks is cut where its local records stop
// chaining: the members before hold up, what follows is not known to be its.
Found walkKeepingHeads(Cursor& c, std::vector<PassedHead>& heads) {
  Walked walked;
  std::vector<ReachedRecord> reached;
  const Found found = walkZip(c, walked, &reached);
  if (found.length) return found;
  if (reached.size() <= kZipMaxEntries)  // (a walk stopped by its count of entries is no break)
    passedHeads(c, walked.chainedEnd, reached, heads);
  if (!walked.chainedEnd) return {};
  return {walked.chainedEnd, walked.kind, false, 0, true};
}

}  // namespace
}  // namespace zip

Found ParseZip(Source& source, uint64_t start, uint64_t maxLength) {
  return WalkUnlessBroken(source, "zip", start, maxLength, zip::walkKeepingHeads);
}

namespace zip {
namespace {

// The walk of walkZip; with `walk`, one that comes to a local record a
// walk before read right ends as that one did (`known`).
Found walkRecords(Cursor& c, Walked& walked, std::vector<ReachedRecord>* reached,
                  WalkedRecords::Walk* walk, std::optional<WalkedRecords::Ending>& taken) {
  Kind kind;
  uint32_t entries = 0;
  uint64_t recordAt = 0;  // the last local record read
  for (;; ++entries) {
    const uint64_t at = c.pos();
    // (its walk's endings are the archive's: a known record tells how it ends)
    const auto known = walk && entries > 0 ? walk->known(c.origin() + at) : std::nullopt;
    if (known && known->ends) {
      walk->take(c.origin() + at, *known);
      taken = known->ending;
      kind.include(known->tally.kind);
      const uint64_t chainedAt = known->tally.chainedAt;
      walked.chainedEnd = std::max(at, chainedAt > c.origin() ? chainedAt - c.origin() : 0);
      walked.kind = kind.name();
      if (reached) reached->push_back({at, true, known->tally.kind, true});
      if (known->ending.closing != WalkedRecords::Closing::Closed ||
          entries + known->records > kZipMaxEntries)
        return {};
      return {known->ending.at - c.origin(), kind.name(), true};
    }
    const uint8_t* h = c.peek(30);
    // a member is taken as the archive's where the next record follows it
    if (entries > 0 && h && (le32(h) == kLocal || le32(h) == kCentral)) walked.chainedEnd = c.pos();
    if (!h || entries > kZipMaxEntries) return {};
    if (le32(h) != kLocal) {
      if (le32(h) != kCentral && recordsGoOnPastHole(c, recordAt)) continue;
      break;
    }
    recordAt = at;
    if (reached) reached->push_back({c.pos(), false, {}});
    uint16_t flags = le16(h + 6), method = le16(h + 8);
    uint32_t crc = le32(h + 14), size32 = le32(h + 18), usize32 = le32(h + 22);
    uint16_t nameLength = le16(h + 26), extraLength = le16(h + 28);
    if (nameLength == 0 || (method != 0 && method != 8 && method != 9 && method != 12 &&
                            method != 14 && method != 93 && method != 95 && method != 99))
      return {};
    c.skip(30);
    const uint8_t* name = c.peek(nameLength + extraLength);
    if (!name) return {};
    std::string entryName(reinterpret_cast<const char*>(name), nameLength);
    uint64_t size = zip64CompressedSize(name + nameLength, extraLength, size32, usize32);
    kind.note(entryName);
    c.skip(nameLength + extraLength);
    uint64_t dataStart = c.pos();
    walked = {dataStart, size, crc, method, (flags & 8) != 0, 0, walked.chainedEnd, kind.name()};
    const bool first = entries == 0;
    if ((first || reached) && entryName == "mimetype" && method == 0 && size < 128) {
      const uint8_t* mime = c.peek(size);
      const std::string_view type =
          mime ? OpenDocumentFormat(std::string_view(reinterpret_cast<const char*>(mime), size))
               : std::string_view();
      if (first) kind.openDocument = type;
      if (reached) reached->back().kind.openDocument = type;
    }
    if (reached) {
      reached->back().named = true;
      reached->back().kind.note(entryName);
    }
    if ((flags & 8) && size == 0) {
      if (!skipToDescriptorEnd(c, dataStart)) return {};
    } else {
      if (!c.skip(size)) return {};
      if (flags & 8) {  // a descriptor follows, with or without its signature
        const uint8_t* d = c.peek(4);
        if (d && le32(d) == kDescriptor) c.skip(4);
        if (!c.skip(usize32 == 0xFFFFFFFF || size32 == 0xFFFFFFFF ? 20 : 12)) return {};
      }
    }
    if (walk) {
      RecordsTally record;
      record.kind.note(entryName);
      walk->passed(c.origin() + at, record);
    }
  }
  if (entries == 0) return {};
  walked.failedAt = c.pos();  // where the members end: the directory must follow
  for (uint32_t central = 0;; ++central) {
    const uint64_t at = c.pos();
    const uint8_t* h = c.peek(46);
    if (!h || central > kZipMaxEntries) return {};
    if (le32(h) != kCentral) {
      if (le32(h) != kEnd && recordsGoOnPastHole(c, recordAt)) continue;
      break;
    }
    recordAt = at;
    if (!c.skip(46ull + le16(h + 28) + le16(h + 30) + le16(h + 32))) return {};
    walked.failedAt = 0;
  }
  for (;;) {
    const uint8_t* h = c.peek(22);
    if (!h) return {};
    uint32_t signature = le32(h);
    if (signature == kEnd) {
      if (!c.skip(22ull + le16(h + 20))) return {};
      walked.failedAt = 0;
      return {c.pos(), kind.name(), true};
    }
    if (signature == kEnd64) {
      const uint8_t* r = c.peek(12);
      if (!r || le64(r + 4) > c.limit() || !c.skip(12 + le64(r + 4))) return {};
    } else if (signature == kLocator64) {
      if (!c.skip(20)) return {};
    } else if (signature == kSignature) {
      if (!c.skip(6ull + le16(h + 4))) return {};
    } else {
      return {};
    }
  }
}

Found walkZip(Cursor& c, Walked& walked, std::vector<ReachedRecord>* reached) {
  std::optional<WalkedRecords::Ending> taken;
  if (!reached) return walkRecords(c, walked, nullptr, nullptr, taken);
  const uint64_t origin = c.origin();
  WalkedRecords::Walk walk(c.source(), "zip local records", origin + c.limit(), UINT64_MAX);
  const Found found = walkRecords(c, walked, reached, &walk, taken);
  if (taken) {
    walk.ended(*taken);
  } else {
    const uint64_t end = origin + (found.length ? found.length : c.pos());
    WalkedRecords::Ending ending{
        found.length ? WalkedRecords::Closing::Closed : WalkedRecords::Closing::Broke, end, end};
    ending.tally.chainedAt = origin + walked.chainedEnd;
    walk.ended(ending);
  }
  return found;
}

// Whether the member's CRC-32 holds over the bytes `source` shows: stored
// members are summed as they are, deflated ones inflated first.
bool memberCrcHolds(Source& source, const Walked& member) {
  Cursor c(source, member.dataStart, member.size);
  uint32_t crc = 0;
  if (member.method == 0) return AddCrc32(c, member.size, crc) && crc == member.crc;
  // zlib's running CRC-32, the one ZIP uses
  auto add = [&crc](const uint8_t* p, size_t n) {
    crc = static_cast<uint32_t>(::crc32(crc, p, static_cast<uInt>(n)));
  };
  std::vector<uint8_t> output(kZipInflatePiece);
  return member.method == 8 && InflateStream(c, -15, output, add) && crc == member.crc;
}

}  // namespace
}  // namespace zip

namespace zip {
namespace {

// The archive at `start` with the gap left out, found by the CRC-32 of the
// member it splits; with `later`, a third piece is looked for the same way
// where the walk breaks again past that member.
Found carveZip(Source& source, uint64_t start, uint64_t maxLength, Gap& gap, Gap* later) {
  Walked split;
  Cursor fromStart(source, start, maxLength);
  if (walkZip(fromStart, split).length || !split.failedAt || split.sizesFollow ||
      split.failedAt <= split.dataStart)
    return {};
  const uint64_t seemingEnd = start + split.failedAt;
  const GapSearch search{start, start + split.dataStart, seemingEnd - 1, kMaxGap, kMaxGapTries};
  // after the gap, the split member's end must hold the next signature
  auto signatureFollows = [&](Source& cached, uint64_t length) {
    uint8_t next[4];
    return cached.read(seemingEnd + length, next, 4) == 4 &&
           (le32(next) == kLocal || le32(next) == kCentral);
  };
  auto crcHolds = [&](Source& joined, uint64_t, uint64_t) -> std::optional<Found> {
    Walked whole;
    const uint64_t limit = std::min(maxLength, joined.size());
    Cursor c(joined, 0, limit);
    const Found found = walkZip(c, whole);
    // a walk that breaks again has read past the split member into the next
    if (!found.length && (!later || whole.dataStart <= split.dataStart)) return Found{};
    if (!memberCrcHolds(joined, split)) return Found{};
    if (found.length) return found;
    return carveZip(joined, 0, limit, *later, nullptr);
  };
  return SearchGap(source, search, signatureFollows, crcHolds, gap);
}

}  // namespace
}  // namespace zip

Found CarveZipAcrossGap(Source& source, uint64_t start, uint64_t maxLength, Gap& gap) {
  if (!gap.budget) return {};  // (it tells no first piece)
  Gap later;
  later.budget = gap.budget;
  const Found found = zip::carveZip(source, start, maxLength, gap, &later);
  if (found.length && later.length) SetLaterGap(start, later, gap);
  return found;
}

}  // namespace mennick
