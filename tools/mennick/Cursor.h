// A structure parser's view of one candidate file: sequential reads through a
// small buffer of its own, or in place where the source's window holds the
// bytes, bounded by the largest size the file may have.
// Positions are offsets from the file's start.
//
// A pointer that peek or span gives, and every view made from it, lives
// until the next call on the cursor: a later call may fill the buffer again
// or move it. What a walk needs past that call it copies first (a box's
// type as a value, a flag).
//
// Every byte the cursor hands out is charged to the walk going on (see
// WalkAccounts): it reads within stretches the source's accounts grant, and
// where one is refused (the walk has come to bytes its format's walks have
// read their share of), the read fails as if the bytes were not there.
#pragma once

#include "Source.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

namespace mennick {

class Cursor {
 public:
  Cursor(Source& source, uint64_t start, uint64_t maxLength);
  ~Cursor() { releaseGrant(); }
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  uint64_t pos() const { return pos_; }
  // Where the file starts on the source, and the source.
  uint64_t origin() const { return start_; }
  Source& source() const { return source_; }
  uint64_t limit() const { return limit_; }
  bool atEnd() { return !ensure(1); }

  bool seek(uint64_t offset);
  // Whether the file may hold `length` bytes from `offset` (offsets from
  // its start); past the limit it may not, and when the limit is the
  // source's end that is noted (the file may go on elsewhere).
  bool holds(uint64_t offset, uint64_t length) {
    if (offset <= limit_ && length <= limit_ - offset) return true;
    noteIfPastTheSource(UINT64_MAX);
    return false;
  }
  bool holds(uint64_t end) { return holds(0, end); }
  bool skip(uint64_t count) {
    if (count > limit_ - pos_) return noteIfPastTheSource(UINT64_MAX), false;
    return seek(pos_ + count);
  }
  bool read(void* out, size_t n);
  // Points at n bytes at the current position without moving (n <= 64 KiB);
  // nullptr when fewer remain. Valid until the next call on the cursor.
  const uint8_t* peek(size_t n);
  // Points at the bytes the buffer holds from the current position on, at
  // least `least` of them (`least` <= 64 KiB), without moving; `available` tells
  // how many (charged to the walk as read). nullptr when fewer than
  // `least` remain, and then, unlike peek, nothing is noted: the caller
  // looks ahead of what it needs. Valid until the next call on the cursor.
  const uint8_t* span(size_t least, size_t& available);

  // For a decoder fed piece by piece: points at up to `most` bytes from the
  // position on, at least one, without moving (nullptr where none remain
  // before the limit, and then nothing is noted). Only the bytes it then
  // moves past with consume() are charged to the walk: a decoder shown a
  // piece that takes a little of it pays for that little. Valid until the
  // next call on the cursor.
  const uint8_t* input(size_t most, size_t& available);
  // Moves past `n` of the bytes input() pointed at, charging them (an
  // unreadable sector among them is noted as met).
  void consume(size_t n) {
    showTo(pos_ + n);
    pos_ += n;
    reached(pos_);
  }

  // The walk does work worth `bytes` of reading besides its reads (see
  // WalkAccounts::spend); false where it may not.
  bool spend(uint64_t bytes) { return source_.walks().spend(bytes); }

  // A walk that went through bytes it took from span() beyond the `least`
  // it asked for notes the stretch [from, to) (offsets from the file's
  // start): an unreadable sector in it is noted as met.
  void wentThrough(uint64_t from, uint64_t to) {
    readTo_ = std::max(readTo_, to);
    source_.noteUnreadableMetIn(start_ + from, start_ + to);
  }

  // Unreadable sectors (read as zeros) are holes in a file, not its end: a
  // walk whose record broke over one finds its place again past it, where
  // its format lets it (the next frame's header, a record taken by the
  // length that lies outside the hole). Offsets are from the file's start.
  static constexpr uint64_t kNoHole = UINT64_MAX;
  // The first unreadable byte in [from, to) among the bytes read so far;
  // kNoHole where there is none.
  uint64_t holeIn(uint64_t from, uint64_t to) const;
  // Where the stretch of unreadable sectors that holds `at` ends (at the
  // cursor's limit at the most).
  uint64_t holeEnd(uint64_t at);
  // How far the walk's reads went since it last began one (beginReads):
  // what a record's check looked at.
  void beginReads() { readTo_ = pos_; }
  uint64_t readTo() const { return readTo_; }

  // Serves reads of the `length` bytes from `offset` on (from the file's
  // start) in place from `bytes`, which the caller keeps while it reads.
  void hold(const uint8_t* bytes, uint64_t offset, size_t length);

  bool u8(uint8_t& v);
  bool be16(uint16_t& v);
  bool be32(uint32_t& v);
  bool le16(uint16_t& v);
  bool le32(uint32_t& v);

  // Moves to the next occurrence of byte b at or after the position.
  bool findByte(uint8_t b);
  // Moves to the next occurrence of `needle` at or after the position.
  bool find(std::string_view needle);

 private:
  bool ensure(size_t n);
  // Takes [pos_, pos_ + n) within the stretch granted, or asks for a new
  // one; false where the bound refuses it. Each request is charged as the
  // bytes it shows that the grant's requests did not show yet; one that
  // shows none is a second look, charged one, of which a grant allows some.
  bool granted(size_t n) {
    const bool inGrant = pos_ >= grantFrom_ && pos_ + n <= grantTo_;
    if (inGrant && pos_ + n > shownTo_) {
      showTo(pos_ + n);
      return true;
    }
    if (inGrant && rereadsLeft_) {
      --rereadsLeft_;
      ++charged_;
      return true;
    }
    if (!renewGrant(n)) return false;
    showTo(pos_ + n);
    return true;
  }
  // Charges the bytes before `end` (from the position on) that the grant's
  // requests did not show yet.
  void showTo(uint64_t end) {
    if (end <= shownTo_) return;
    charged_ += end - std::max(shownTo_, pos_);
    shownTo_ = end;
  }
  bool renewGrant(size_t n);
  // Charges the reads made in the stretch granted to the walk.
  void releaseGrant();
  // The bytes the buffer holds from the position on, within the grant.
  size_t servable() const {
    return static_cast<size_t>(
        std::min<uint64_t>(bufferLength_ - (pos_ - bufferPos_), grantTo_ - pos_));
  }
  // A request that ends past the limit, where the limit is the source's end.
  void noteIfPastTheSource(uint64_t end);
  // Where the buffer's bytes hold their first unreadable sector (read as
  // zeros), and the note that the walk went past it once it reaches `end`.
  void findUnreadable();
  void reached(uint64_t end);

  Source& source_;
  uint64_t start_;
  uint64_t limit_;
  uint64_t pos_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
  // The bytes from bufferPos_ on: buffer_'s, the caller's (hold), or the
  // source's window's where it held them (read in place while the window
  // stays where it was).
  const uint8_t* bytes_ = nullptr;
  static constexpr uint64_t kNotTheWindow = UINT64_MAX;
  uint64_t bytesOf_ = kNotTheWindow;  // the window's moves when bytes_ was taken from it
  size_t capacity_ = 0;
  uint64_t bufferPos_ = 0;
  size_t bufferLength_ = 0;
  size_t fillSize_;
  static constexpr uint64_t kNowhere = UINT64_MAX;
  uint64_t unreadableAt_ = kNowhere;  // from the file's start, in the buffer's bytes
  // The stretch granted (from the file's start), how far into it the walk
  // was shown bytes, and what its requests there were charged.
  uint64_t grantFrom_ = 0, grantTo_ = 0, shownTo_ = 0, charged_ = 0;
  uint64_t rereadsLeft_ = 0;  // the second looks the grant still allows
  uint64_t readTo_ = 0;       // the end of the bytes read since beginReads
};

}  // namespace mennick
