#include "AviChunks.h"

#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"
#include "../Source.h"

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace mennick {
namespace avi {
namespace {

constexpr uint64_t kUncheckedChunkBytes = 32ull << 20;
constexpr int kMaxListDepth = 4;
constexpr uint64_t kMainHeaderBytes = 56, kLeastStreamHeaderBytes = 48;
constexpr uint64_t kIndexEntryBytes = 16;
constexpr int kMostChunksInAList = 256;  // but the movie list
constexpr int kMostContinuations = 64;

// A stream's chunk in the movie list: "00dc" (its number, then what it
// holds) or its index "ix00".
bool isStreamChunk(std::string_view id) {
  auto hex = [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; };
  auto lower = [](char ch) { return ch >= 'a' && ch <= 'z'; };
  return (hex(id[0]) && hex(id[1]) && lower(id[2]) && lower(id[3])) ||
         (lower(id[0]) && lower(id[1]) && hex(id[2]) && hex(id[3]));
}

using MovieChunks = WalkedChains<NoTally, uint64_t>;

// The walk of one RIFF's chunks, list by list.
class ChunkWalk {
 public:
  explicit ChunkWalk(Cursor& c) : c_(c) {}

  // The chunks from the position up to `end`, inside the list of type
  // `list` ("" for the RIFF itself, whose first chunk is the list
  // `firstList`); false where one does not read right.
  bool chunks(uint64_t end, std::string_view list, std::string_view firstList, int depth) {
    if (list == "movi") return movieChunks(end, depth);
    return chunksUpTo(end, list, firstList, depth, nullptr);
  }

  uint64_t brokeAt() const { return brokeAt_; }
  uint64_t checkedTo() const { return checkedTo_; }
  bool movieBegun() const { return movieBegun_; }

 private:
  // The chunks of a movie list, its chain taken as a walk before found it
  // ended where this walk comes to a chunk that walk read right.
  bool movieChunks(uint64_t end, int depth) {
    const uint64_t origin = c_.origin();
    MovieChunks::Walk walk(c_.source(), "avi movie chunks", origin + c_.limit(), origin + end);
    openAt_ = kNowhere;
    const bool whole = chunksUpTo(end, "movi", {}, depth, &walk);
    using Closing = MovieChunks::Closing;
    if (known_) {
      walk.ended(*known_);
      brokeAt_ = known_->at - origin, checkedTo_ = known_->checkedTo - origin;
    } else if (whole) {
      walk.ended({Closing::Open, origin + c_.pos(), origin + c_.pos()});
    } else if (openAt_ != kNowhere) {
      walk.ended({Closing::Open, origin + openAt_, origin + openAt_});
    } else {
      walk.ended({Closing::Broke, origin + brokeAt_, origin + checkedTo_});
    }
    known_.reset();
    return whole;
  }

  // The chunks up to `end`, as chunks() says; where `walk` is given, the
  // walk goes on as a walk before did where it comes to a chunk that walk
  // read right (`known_` says how its chain ended, where it ended so).
  bool chunksUpTo(uint64_t end, std::string_view list, std::string_view firstList, int depth,
                  MovieChunks::Walk* walk) {
    for (int n = 0; c_.pos() < end; ++n) {
      const uint64_t at = c_.pos();
      if (const auto known = walk ? walk->follow(c_, c_.origin() + at) : std::nullopt) {
        if (!known->ends) continue;
        known_ = known->ending;
        return false;  // (a movie list's chunks never close it before its end)
      }
      if (!walk && n >= kMostChunksInAList) return broke(at);
      const uint8_t* h = c_.peek(12);
      if (!h) return broke(at);
      const std::string_view id(reinterpret_cast<const char*>(h), 4);
      const uint64_t size = le32(h + 4);
      const uint64_t next = at + 8 + size + (size & 1);
      if (!IsRiffChunkId(id)) return broke(at);
      // the last chunk's pad byte may lie outside the RIFF's count
      if (next > end + (list.empty() ? 1 : 0)) {
        if (walk) openAt_ = at;  // (a longer movie list may hold it)
        return broke(at);
      }
      if (id == "LIST") {
        if (size < 4) return broke(at);
        const std::string type(reinterpret_cast<const char*>(h + 8), 4);
        if ((n == 0 && !firstList.empty() && type != firstList) || !IsRiffChunkId(type) ||
            !listMayHold(list, type) || depth >= kMaxListDepth)
          return broke(at);
        checkedTo_ = at + 12;
        movieBegun_ |= type == "movi";
        c_.skip(12);
        // (a list whose chunks unreadable sectors broke is taken by its size)
        if (!chunks(at + 8 + size, type, firstIn(type), depth + 1) &&
            c_.holeIn(at + 12, at + 8 + size) == Cursor::kNoHole) {
          // (its walk broke inside it: that is this walk's own to tell)
          if (walk) openAt_ = at;
          return false;
        }
      } else {
        if ((n == 0 && !firstList.empty() && id != firstList) || !chunkFits(list, id, size) ||
            (id == "idx1" && !indexReads(at + 8, size)))
          return broke(at);
        checkedTo_ = at + 8;
      }
      if (!c_.seek(next)) return broke(at);
      if (walk) walk->passed(c_.origin() + at);
    }
    return true;
  }

  bool broke(uint64_t at) {
    brokeAt_ = at;
    return false;
  }

  // What a list's first chunk must be ("" where anything may come first).
  static std::string_view firstIn(std::string_view list) {
    if (list == "hdrl") return "avih";
    if (list == "strl") return "strh";
    return {};
  }

  static bool inMovie(std::string_view list) { return list == "movi" || list == "rec "; }

  static bool listMayHold(std::string_view list, std::string_view type) {
    return !inMovie(list) || type == "rec ";
  }

  static bool chunkFits(std::string_view list, std::string_view id, uint64_t size) {
    if (id == "avih") return size == kMainHeaderBytes;
    if (id == "strh") return size >= kLeastStreamHeaderBytes && size <= 256;
    if (id == "idx1") return list.empty() && size % kIndexEntryBytes == 0;
    if (inMovie(list) && id != "JUNK" && !isStreamChunk(id)) return false;
    return size <= kUncheckedChunkBytes;
  }

  // Whether every entry of the old index names a chunk as the movie list does.
  bool indexReads(uint64_t at, uint64_t size) {
    for (uint64_t entry = at; entry < at + size; entry += kIndexEntryBytes) {
      if (!c_.seek(entry)) return false;
      const uint8_t* e = c_.peek(4);
      if (!e) return false;
      const std::string_view id(reinterpret_cast<const char*>(e), 4);
      if (!isStreamChunk(id) && id != "rec " && id != "JUNK") return false;
    }
    return true;
  }

  Cursor& c_;
  uint64_t brokeAt_ = 0, checkedTo_ = 0;
  bool movieBegun_ = false;
  // Where the movie list's walk broke at a chunk whose reading is no
  // chain's to keep (it runs past the list's end, or broke inside).
  static constexpr uint64_t kNowhere = UINT64_MAX;
  uint64_t openAt_ = kNowhere;
  std::optional<MovieChunks::Ending> known_;  // where a movie list's chain was known to end
};

// The RIFF of form `form` at the position, its first chunk the list
// `firstList`: its end, or 0 where it does not walk whole (`walk` says where
// it broke).
uint64_t walkRiff(Cursor& c, std::string_view form, std::string_view firstList, AviWalk& walk) {
  const uint64_t riffStart = c.pos();
  const uint8_t* h = c.peek(12);
  if (!h || std::string_view(reinterpret_cast<const char*>(h), 4) != "RIFF" ||
      std::string_view(reinterpret_cast<const char*>(h + 8), 4) != form)
    return 0;
  const uint64_t end = riffStart + 8 + le32(h + 4);
  if (!c.holds(end)) return 0;
  c.skip(12);
  ChunkWalk chunks(c);
  if (chunks.chunks(end, "", firstList, 0)) return c.pos();
  walk.brokeAt = chunks.brokeAt();
  walk.checkedTo = chunks.checkedTo();
  walk.movieBegun = chunks.movieBegun();
  return 0;
}

}  // namespace
}  // namespace avi

bool IsRiffChunkId(std::string_view id) {
  for (char ch : id)
    if (ch < 0x20 || ch > 0x7E) return false;
  return true;
}

AviWalk WalkAvi(Cursor& c) {
  AviWalk walk;
  walk.end = avi::walkRiff(c, "AVI ", "hdrl", walk);
  if (!walk.end) return walk;
  AviWalk more;
  for (int n = 0; n < avi::kMostContinuations; ++n) {
    const uint64_t end = avi::walkRiff(c, "AVIX", "movi", more);
    if (!end) break;
    walk.end = end;
  }
  return walk;
}

}  // namespace mennick
