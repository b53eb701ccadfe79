#include "TextRun.h"

#include "../Source.h"
#include "base/Text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace mennick {
namespace text_run {
namespace {
constexpr size_t kTextPiece = 64 * 1024;
constexpr size_t kZerosAfter = 8;

bool isBlank(uint8_t b) { return b == ' ' || b == '\t' || b == '\r' || b == '\n'; }

// True when zeros, or the end of the source, follow `end`.
bool zerosFollow(Source& source, uint64_t end) {
  uint8_t after[kZerosAfter];
  const size_t got = source.read(end, after, sizeof after);
  const bool zeros = std::all_of(after, after + got, [](uint8_t b) { return b == 0; });
  return zeros && (got == sizeof after || end + got >= source.size());
}
}  // namespace
}  // namespace text_run

uint64_t TextLength(Source& source, uint64_t start, uint64_t maxLength) {
  Source::TextRun& known = source.lastTextRun();
  if (start >= known.start && start < known.end) return std::min(known.end - start, maxLength);
  std::vector<uint8_t> piece(text_run::kTextPiece);
  for (uint64_t done = 0; done < maxLength;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), maxLength - done));
    const size_t got = source.read(start + done, piece.data(), want);
    const uint8_t* stop = std::find_if_not(piece.data(), piece.data() + got, IsTextByte);
    done += static_cast<uint64_t>(stop - piece.data());
    if (stop != piece.data() + got ||
        got < want) {  // the text ends here, whatever the format's limit
      // (unless the bound stopped the walk going on: that is no text's end)
      if (!source.walks().walkBounded()) known = {start, start + done};
      return done;
    }
  }
  if (start + maxLength >= source.size()) known = {start, start + maxLength};  // up to the source's end
  return maxLength;
}

uint64_t EndOfLastMark(Cursor& c, uint64_t from, uint64_t to, std::string_view mark, bool anyCase) {
  uint64_t last = 0;
  const char first = mark[0];
  c.seek(from);
  while (c.findByte(static_cast<uint8_t>(first)) && c.pos() + mark.size() <= to) {
    const uint8_t* p = c.peek(mark.size());
    if (!p) break;
    std::string_view here(reinterpret_cast<const char*>(p), mark.size());
    if (anyCase ? tovrin::eqNoCase(here, mark) : here == mark) last = c.pos() + mark.size();
    c.skip(1);
  }
  return last;
}

namespace text_run {
namespace {

// Where a search for a needle found it first from `from` on, up to `to`
// (kNone: nowhere), on the source.
struct KnownOccurrence {
  static constexpr uint64_t kNone = UINT64_MAX;
  uint64_t from = UINT64_MAX, to = 0, at = kNone;
};

}  // namespace
}  // namespace text_run

bool FindInText(Cursor& c, uint64_t from, std::string_view needle) {
  using text_run::KnownOccurrence;
  KnownOccurrence& known =
      c.source().learned<KnownOccurrence>(std::string("occurrence of ").append(needle));
  const uint64_t origin = c.origin(), here = origin + from, to = origin + c.limit();
  const bool foundAhead = known.from <= here && known.at != KnownOccurrence::kNone &&
                          known.at >= here,
             noneAhead = known.from <= here && known.at == KnownOccurrence::kNone;
  if (foundAhead && known.at + needle.size() <= to) return c.seek(known.at - origin);
  if (foundAhead || (noneAhead && to <= known.to)) {
    c.seek(c.limit());
    c.skip(1);  // notes, as the search did, where the limit is the source's end
    return false;
  }
  // where the search before found none up to here or further, this one
  // goes on from where that one stopped
  const bool goesOn = noneAhead && here <= known.to;
  const uint64_t searchedTo = known.to - std::min<uint64_t>(known.to, needle.size() - 1);
  const uint64_t on = goesOn ? std::max(here, searchedTo) : here;
  const bool found = c.seek(on - origin) && c.find(needle);
  if (!c.source().walks().walkBounded())
    known = {goesOn ? known.from : here, to, found ? origin + c.pos() : KnownOccurrence::kNone};
  return found;
}

namespace text_run {
namespace {

// A closing tag found: where its "</" begins and where its ">" ends (0: none).
struct ClosingTag {
  uint64_t start = 0, end = 0;
};

ClosingTag lastClosingTag(Cursor& c, uint64_t from, std::string_view opening, bool anyCase) {
  ClosingTag last;
  c.seek(from);
  while (c.findByte('<')) {
    const uint64_t at = c.pos();
    const uint8_t* p = c.peek(opening.size());
    if (!p) break;
    const std::string_view here(reinterpret_cast<const char*>(p), opening.size());
    if (anyCase ? tovrin::eqNoCase(here, opening) : here == opening) {
      // the name must end here: white space up to ">" may follow it, nothing else
      c.skip(opening.size());
      uint8_t b = 0;
      while (c.u8(b) && isBlank(b)) {
      }
      if (b == '>') {
        last = {at, c.pos()};
        continue;
      }
    }
    c.seek(at + 1);
  }
  return last;
}

// The last closing tag a search found up to the end of a text, on the
// source: a later search for it from further on, up to the same end, finds
// that one if it begins there, else none. The candidates inside one long
// text without the tag read it once, not once each.
struct KnownClosingTag {
  std::string opening;
  bool anyCase = false;
  uint64_t from = UINT64_MAX, to = 0;
  ClosingTag last;
};

}  // namespace
}  // namespace text_run

uint64_t EndOfLastClosingTag(Cursor& c, uint64_t from, std::string_view name, bool anyCase) {
  const std::string opening = "</" + std::string(name);
  text_run::KnownClosingTag& known = c.source().learned<text_run::KnownClosingTag>("closing tag");
  const uint64_t origin = c.origin(), to = origin + c.limit();
  const text_run::KnownClosingTag* use = &known;
  text_run::KnownClosingTag found;
  if (known.opening != opening || known.anyCase != anyCase || known.to != to ||
      origin + from < known.from) {
    const text_run::ClosingTag last = text_run::lastClosingTag(c, from, opening, anyCase);
    found = {opening, anyCase, origin + from, to,
             last.end ? text_run::ClosingTag{origin + last.start, origin + last.end}
                      : text_run::ClosingTag{}};
    // (what a walk the bound stopped found is its own, kept for no other)
    if (!c.source().walks().walkBounded()) known = found;
    use = &found;
  }
  return use->last.end && use->last.start >= origin + from ? use->last.end - origin : 0;
}

namespace text_run {
namespace {

// A line that is not UTF-8 is still text when it reads as Latin-1: no C1
// controls, and mostly printable ASCII, as random bytes rarely are.
struct LineCheck {
  int continuations = 0;  // UTF-8 continuation bytes still due
  bool utf8 = true, latin1 = true;
  uint64_t bytes = 0, ascii = 0;

  void add(uint8_t b) {
    ++bytes;
    ascii += b < 0x80;
    latin1 &= b < 0x80 || b >= 0xA0;
    if (continuations) {
      utf8 &= (b & 0xC0) == 0x80;
      --continuations;
    } else if (b >= 0x80) {
      continuations = b >= 0xC2 && b <= 0xDF   ? 1
                      : b >= 0xE0 && b <= 0xEF ? 2
                      : b >= 0xF0 && b <= 0xF4 ? 3
                                               : 0;
      utf8 &= continuations > 0;
    }
  }
  bool valid() const { return (utf8 && !continuations) || (latin1 && ascii * 4 >= bytes * 3); }
};

}  // namespace
}  // namespace text_run

namespace text_run {
namespace {

// The lines a walk found from `from` up to the end of a text, on the source.
// A line's reading does not depend on where the walk began: a walk from a
// later line's start, up to the same end, finds the same first line that
// does not read as text, and the same last line end before it.
struct KnownTextLines {
  uint64_t from = UINT64_MAX, to = 0;
  TextLines lines;
};

TextLines walkTextLines(Cursor& c, uint64_t from);

}  // namespace
}  // namespace text_run

TextLines FindTextLines(Cursor& c, uint64_t from) {
  text_run::KnownTextLines& known = c.source().learned<text_run::KnownTextLines>("text lines");
  const uint64_t origin = c.origin(), at = origin + from, to = origin + c.limit();
  uint8_t before = 0;
  const bool sameLines = known.to == to && at >= known.from && at <= known.lines.validEnd &&
                      (at == known.from || (c.source().read(at - 1, &before, 1) == 1 && before == '\n'));
  if (!sameLines) {
    const TextLines lines = text_run::walkTextLines(c, from);
    // (what a walk the bound stopped found is its own, kept for no other)
    if (from > c.limit() || c.source().walks().walkBounded()) return lines;
    known = {at, to, {lines.lastLine ? origin + lines.lastLine : 0, origin + lines.validEnd}};
  }
  return {known.lines.lastLine > at ? known.lines.lastLine - origin : 0,
          known.lines.validEnd - origin};
}

namespace text_run {
namespace {

TextLines walkTextLines(Cursor& c, uint64_t from) {
  TextLines lines{0, from};
  if (!c.seek(from)) return lines;
  LineCheck line;
  uint64_t lineStart = from;
  for (uint8_t b; c.u8(b);) {
    line.add(b);
    if (b != '\n') continue;
    if (!line.valid()) return lines.validEnd = lineStart, lines;
    lines.lastLine = lineStart = c.pos();
    line = {};
  }
  lines.validEnd = line.valid() ? c.pos() : lineStart;
  return lines;
}

}  // namespace
}  // namespace text_run

uint64_t EndOfTextLines(Source& source, uint64_t start, Cursor& c, uint64_t from) {
  const TextLines lines = FindTextLines(c, from);
  if (lines.validEnd == c.limit() && lines.validEnd > lines.lastLine &&
      text_run::zerosFollow(source, start + lines.validEnd))
    return lines.validEnd;
  return lines.lastLine;
}

uint64_t TakeLineEnd(Cursor& c, uint64_t end) {
  if (!c.seek(end)) return end;
  const uint8_t* p = c.peek(1);
  if (!p || (*p != '\r' && *p != '\n')) return end;
  const uint8_t* two = c.peek(2);
  return end + (two && two[0] == '\r' && two[1] == '\n' ? 2 : 1);
}

uint64_t TakeMarkupTail(Cursor& c, uint64_t end) {
  c.seek(end);
  uint64_t first = 0, last = 0;  // after the first and the last line end of the blanks since `end`
  bool afterNewline = false;
  for (;;) {
    const uint8_t* p = c.peek(2);
    if (!p && !(p = c.peek(1)))
      return last ? last : end;  // the text stops: zeros or bytes that are no text follow
    if (text_run::isBlank(*p)) {
      // A lone "\r" ends a line of a file whose lines end so, never one
      // just after a "\n": no file ends its lines "\n\r", so such a "\r"
      // is the first byte of what follows the file.
      const bool loneReturn = *p == '\r' && !(c.limit() - c.pos() > 1 && p[1] == '\n');
      if (loneReturn && afterNewline) return last;
      afterNewline = *p == '\n';
      const bool lineEnd = afterNewline || loneReturn;
      c.skip(1);
      if (lineEnd) last = c.pos(), first = first ? first : last;
      continue;
    }
    const uint8_t* comment = c.peek(4);
    if (comment && std::memcmp(comment, "<!--", 4) == 0 && c.find("-->")) {
      c.skip(3);
      end = c.pos();
      first = last = 0;
      continue;
    }
    // more text follows: whether it is the file's or not, one line end is
    return first ? first : end;
  }
}

}  // namespace mennick
