// PDF: from the header to the end-of-file marker that closes the last
// revision. A marker is followed by further revisions (incremental updates,
// the second part of a linearised file) only when PDF objects or a cross
// reference follow it; the header of another file does not count. Checked:
// the last cross reference lies where the file says it does, reads whole,
// and every object it lists begins where it says, none past it (the cross
// reference a linearised file names first lists the objects after it,
// whose bytes nothing then vouches for). Where unreadable sectors after a
// marker hide whether a revision follows, the file is cut there.
#include "ParserList.h"
#include "PdfObjects.h"
#include "TextRun.h"
#include "../Source.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace mennick {
namespace pdf {
namespace {

constexpr std::string_view kEof = "%%EOF";

// True when the bytes at the cursor begin "<n> <n> obj", "xref" or "trailer".
bool revisionFollows(Cursor& c) {
  uint64_t keep = c.pos();
  while (const uint8_t* p = c.peek(1)) {
    if (!std::isspace(*p)) break;
    c.skip(1);
  }
  char text[32] = {};
  const uint8_t* p = c.peek(sizeof text);
  size_t have = p ? sizeof text : 0;
  if (p) std::memcpy(text, p, have);
  c.seek(keep);
  if (have == 0) return false;
  std::string_view s(text, have);
  if (s.starts_with("xref") || s.starts_with("trailer")) return true;
  size_t i = 0;
  for (int number = 0; number < 2; ++number) {
    size_t digits = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == digits || i >= s.size() || s[i] != ' ') return false;
    while (i < s.size() && s[i] == ' ') ++i;
  }
  return s.substr(i).starts_with("obj");
}

// Whether the offset after "startxref" (at `pointer`) names where the last
// cross reference lies, and that cross reference holds (see above). Nothing
// else checks the bytes between the header and the end marker: a file whose
// pieces lie apart on the source holds other data before its end, and its
// cross reference comes later than named, or runs into the other data.
bool pointsAtItsCrossReference(Source& source, uint64_t start, Cursor& c, uint64_t pointer) {
  const std::optional<uint64_t> offset = StartxrefOffset(c, pointer);
  if (!offset || *offset >= pointer || !c.seek(*offset) || !revisionFollows(c)) return false;
  const std::vector<PdfPlace> places = ReadPdfCrossReference(source, start + *offset, *offset);
  return !places.empty() && places.back().offset <= *offset &&
         std::all_of(places.begin(), places.end(),
                     [&](const PdfPlace& place) { return PdfPlaceHolds(source, start, place); });
}

}  // namespace
}  // namespace pdf

Found ParsePdf(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(8);
  if (!h || std::memcmp(h, "%PDF-", 5) != 0 || !std::isdigit(h[5])) return {};
  // the marks are searched once for all the candidates of a run: a disk with
  // many headers and no end would otherwise be read once per header
  ForwardSearch& startxrefs = source.search("startxref");
  ForwardSearch& eofs = source.search(pdf::kEof);
  const uint64_t limit = start + c.limit();
  uint64_t end = 0, lastPointer = 0;
  bool unsure = false;  // unreadable bytes hid whether a revision follows
  for (uint64_t from = start;;) {
    const uint64_t pointer = startxrefs.next(from, limit);
    const uint64_t eof = pointer == ForwardSearch::kNone ? pointer : eofs.next(pointer, limit);
    if (eof == ForwardSearch::kNone) break;
    lastPointer = pointer;
    end = TakeLineEnd(c, eof - start + pdf::kEof.size());
    c.seek(end);
    c.beginReads();
    if (!pdf::revisionFollows(c)) {
      unsure = c.holeIn(end, c.readTo()) != Cursor::kNoHole;
      break;
    }
    from = start + end;
  }
  if (!end) return {};
  Found found{end, "PDF", pdf::pointsAtItsCrossReference(source, start, c, lastPointer - start)};
  found.cutShort = unsure;
  return found;
}

}  // namespace mennick
