/*
 * Serves a parser's reads of one candidate file, bounded by limit_, which is the smaller of
 * maxLength and what the source holds after start. ensure is the single path to bytes. It asks the
 * walk accounts for a grant, reuses the current bytes where they still cover the request, and
 * otherwise takes the bytes in place from the source's window or fills its own buffer. Along the
 * way it notes unreadable sectors as they are reached, and releaseGrant charges what was shown
 * when a grant is renewed or the cursor is destroyed.
 */
#include "Cursor.h"

#include "Bytes.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace mennick {
namespace cursor {
namespace {
constexpr size_t kCursorBuffer = 256 * 1024;
// The first read is small and each further one doubles up to kCursorBuffer:
// most candidates are refused after a few bytes, and in the byte-by-byte
// scan there are many of them.
constexpr size_t kFirstFill = 1024;
constexpr size_t kMaxPeek = 64 * 1024;

// Under AddressSanitizer a cursor reads through a buffer of its own alone,
// and takes a fresh one at each fill: a pointer from peek or span kept past
// a later fill then reads freed memory, which the sanitizer reports (the
// plain build would read other bytes without a word).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreshBufferEachFill = true;
#else
constexpr bool kFreshBufferEachFill = false;
#endif
}  // namespace
}  // namespace cursor

Cursor::Cursor(Source& source, uint64_t start, uint64_t maxLength)
    : source_(source), start_(start), fillSize_(cursor::kFirstFill) {
  uint64_t end = source.size();
  // A start at or past the source's end gives a limit of 0, so every read fails.
  limit_ = start >= end ? 0 : std::min(maxLength, end - start);
}

void Cursor::noteIfPastTheSource(uint64_t end) {
  if (end > limit_ && start_ + limit_ >= source_.size()) source_.noteRanOut();
}

bool Cursor::renewGrant(size_t n) {
  releaseGrant();
  const WalkAccounts::Grant grant = source_.walks().grant(start_ + pos_, n);
  if (!grant.end) return false;
  grantFrom_ = shownTo_ = pos_;
  grantTo_ = grant.end == WalkAccounts::kUnbounded ? UINT64_MAX - start_ : grant.end - start_;
  rereadsLeft_ = grant.rereads;
  return true;
}

void Cursor::releaseGrant() {
  if (charged_) source_.walks().charge(start_ + grantFrom_, start_ + shownTo_, charged_);
  charged_ = 0;
  grantFrom_ = grantTo_ = shownTo_ = 0;
}

bool Cursor::ensure(size_t n) {
  // min(pos_, limit_) keeps the subtraction from wrapping when pos_ has passed the limit.
  if (n > limit_ - std::min(pos_, limit_)) return noteIfPastTheSource(pos_ + n), false;
  if (!granted(n)) return false;
  // Bytes taken from the window stay usable only while its move count equals the count recorded
  // when they were taken.
  if (pos_ >= bufferPos_ && pos_ + n <= bufferPos_ + bufferLength_ &&
      (bytesOf_ == kNotTheWindow || bytesOf_ == source_.windowMoves())) {
    reached(pos_ + n);
    return true;
  }
  size_t held = 0;
  const uint8_t* inPlace =
      cursor::kFreshBufferEachFill ? nullptr : source_.held(start_ + pos_, n, held);
  if (inPlace) {
    bytes_ = inPlace;
    bytesOf_ = source_.windowMoves();
    bufferPos_ = pos_;
    bufferLength_ = static_cast<size_t>(std::min<uint64_t>(held, limit_ - pos_));
    findUnreadable();
    reached(pos_ + n);
    return true;
  }
  // The fill is at least n and at most what remains before the limit. Fill sizes go 1 KiB, 2 KiB
  // and so on up to 256 KiB.
  size_t wanted = static_cast<size_t>(std::min<uint64_t>(std::max(n, fillSize_), limit_ - pos_));
  fillSize_ = std::min(fillSize_ * 2, cursor::kCursorBuffer);
  if (capacity_ < wanted ||
      cursor::kFreshBufferEachFill) {  // without zeroing what is read over at once
    capacity_ = cursor::kFreshBufferEachFill ? wanted : std::max(wanted, capacity_ * 2);
    buffer_ = std::make_unique_for_overwrite<uint8_t[]>(capacity_);
  }
  size_t got = source_.readAhead(start_ + pos_, buffer_.get(), wanted);
  bytes_ = buffer_.get();
  bytesOf_ = kNotTheWindow;
  bufferPos_ = pos_;
  bufferLength_ = got;
  findUnreadable();
  // After a short read, the limit shrinks so that later requests fail at the bound instead of
  // reading again.
  if (got < wanted) limit_ = pos_ + got;  // the source failed from here on
  if (n > got) return false;
  reached(pos_ + n);
  return true;
}

void Cursor::findUnreadable() {
  const uint64_t from = start_ + bufferPos_;
  const uint64_t at = source_.firstUnreadable(from, from + bufferLength_);
  unreadableAt_ = at == Source::kNoSector ? kNowhere : at - start_;
}

void Cursor::reached(uint64_t end) {
  if (end > readTo_) readTo_ = end;
  // Once the walk goes past the first unreadable byte in the buffer, the source is told which
  // stretch it crossed.
  if (end > unreadableAt_) source_.noteUnreadableMet(start_ + unreadableAt_, start_ + end);
}

uint64_t Cursor::holeIn(uint64_t from, uint64_t to) const {
  const uint64_t at = source_.firstUnreadable(start_ + from, start_ + std::min(to, limit_));
  return at == Source::kNoSector ? kNoHole : at - start_;
}

uint64_t Cursor::holeEnd(uint64_t at) {
  if (at >= limit_) return limit_;
  return std::min(source_.unreadableEnd(start_ + at) - start_, limit_);
}

bool Cursor::seek(uint64_t offset) {
  if (offset > limit_) return noteIfPastTheSource(offset), false;
  pos_ = offset;
  return true;
}

bool Cursor::read(void* out, size_t n) {
  auto* dst = static_cast<uint8_t*>(out);
  while (n > 0) {
    // Large reads are copied in pieces so no single ensure asks for more than the buffer size.
    size_t piece = std::min(n, cursor::kCursorBuffer);
    if (!ensure(piece)) return false;
    std::memcpy(dst, bytes_ + (pos_ - bufferPos_), piece);
    pos_ += piece;
    dst += piece;
    n -= piece;
  }
  return true;
}

const uint8_t* Cursor::peek(size_t n) {
  if (n > cursor::kMaxPeek || !ensure(n)) return nullptr;
  return bytes_ + (pos_ - bufferPos_);
}

const uint8_t* Cursor::span(size_t least, size_t& available) {
  // The limit is checked before ensure so that running out calls no noteIfPastTheSource, unlike
  // peek.
  if (least > cursor::kMaxPeek || least > limit_ - std::min(pos_, limit_) || !ensure(least))
    return nullptr;
  available = servable();
  showTo(pos_ + available);
  return bytes_ + (pos_ - bufferPos_);
}

const uint8_t* Cursor::input(size_t most, size_t& available) {
  if (pos_ >= limit_ || most == 0 || !ensure(1)) return nullptr;
  available = std::min(servable(), most);
  return bytes_ + (pos_ - bufferPos_);
}

void Cursor::hold(const uint8_t* bytes, uint64_t offset, size_t length) {
  bytes_ = bytes;
  // Marking the bytes as not the window's keeps them valid whatever the window does later. The
  // caller owns them.
  bytesOf_ = kNotTheWindow;
  bufferPos_ = offset;
  bufferLength_ = length;
  findUnreadable();
}

bool Cursor::u8(uint8_t& v) { return read(&v, 1); }

// Each reader peeks at the width, decodes it with the same-named helper, and moves past it. A
// short read leaves the position unchanged.
#define MENNICK_CURSOR_INT(name, type, size) \
  bool Cursor::name(type& v) {               \
    const uint8_t* p = peek(size);           \
    if (!p) return false;                    \
    v = mennick::name(p);                    \
    pos_ += size;                            \
    return true;                             \
  }
MENNICK_CURSOR_INT(be16, uint16_t, 2)
MENNICK_CURSOR_INT(be32, uint32_t, 4)
MENNICK_CURSOR_INT(le16, uint16_t, 2)
MENNICK_CURSOR_INT(le32, uint32_t, 4)
#undef MENNICK_CURSOR_INT

bool Cursor::findByte(uint8_t b) {
  // Each pass searches only the servable bytes and charges through the hit. On a miss it moves
  // past them, and the next ensure brings more.
  while (ensure(1)) {
    const uint8_t* from = bytes_ + (pos_ - bufferPos_);
    const size_t length = servable();
    const void* hit = std::memchr(from, b, length);
    const size_t passed =
        hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - from) : length;
    showTo(pos_ + passed + (hit ? 1 : 0));
    pos_ += passed;
    if (hit) {
      reached(pos_ + 1);
      return true;
    }
    reached(pos_);
  }
  return false;
}

bool Cursor::find(std::string_view needle) {
  if (needle.empty()) return true;
  // After each first-byte hit the whole needle is compared. On a mismatch the search resumes one
  // byte further, and a needle that would run past the limit ends it with false.
  while (findByte(static_cast<uint8_t>(needle[0]))) {
    const uint8_t* p = peek(needle.size());
    if (!p) return false;
    if (std::memcmp(p, needle.data(), needle.size()) == 0) return true;
    ++pos_;
  }
  return false;
}

}  // namespace mennick
