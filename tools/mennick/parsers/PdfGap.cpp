// PDF in two or three pieces: the cross reference lists where every object
// begins, and each must begin there with "N G obj". The cross reference is
// found at its listed offset plus a whole number of sectors (the bytes
// between the pieces, all of them, as it lies in the last piece); the
// objects past a gap read right only when that gap is left out. Where the
// first piece ends inside an object whose stream is deflated with zlib, the
// stream's Adler-32 tells the right end from the wrong ones; inside an
// object nothing checks, the end is taken only where one sector boundary
// alone can be it.
#include "ParserList.h"
#include "GapSearch.h"
#include "Inflate.h"
#include "PdfObjects.h"
#include "../Cursor.h"
#include "../Source.h"

#include <algorithm>
#include <cstring>

namespace mennick {
namespace pdf_gap {
namespace {

constexpr uint64_t kPdfMaxGap = 64ull << 20;    // the most bytes between two pieces
constexpr uint64_t kPdfMaxGapTries = 1 << 12;   // joins checked, at the most, per gap
constexpr int kMaxMarks = 4;                 // "startxref" marks tried past the header
constexpr uint64_t kBreakReach = 64 * 1024;  // from where a stream breaks back to its end

// How many of the places, from the first, stand where they are listed in a
// file at `start`.
size_t placesHolding(Source& source, uint64_t start, const std::vector<PdfPlace>& places) {
  size_t n = 0;
  while (n < places.size() && PdfPlaceHolds(source, start, places[n])) ++n;
  return n;
}

// Whether the object at `at` inflates to its stream's end, and where the
// inflating stopped on the source.
bool streamInflates(Source& source, uint64_t at, uint64_t& stoppedAt) {
  const std::optional<PdfStream> stream = PdfFlateStream(source, at);
  if (!stream) return false;
  Cursor c(source, stream->data, stream->length);
  std::vector<uint8_t> output(64 * 1024);
  const bool whole = InflateStream(c, 15, output);
  stoppedAt = stream->data + c.pos();
  return whole;
}

// A file at `start` and the places its cross reference lists.
struct Pieces {
  Source& source;
  uint64_t start, maxLength;
  const std::vector<PdfPlace>& places;
};

// The file at `start` joined over gaps that add up to `shift` bytes; with
// `later`, a third piece is looked for past the first gap the same way.
Found carvePdf(const Pieces& file, uint64_t shift, Gap& gap, Gap* later) {
  Source& source = file.source;
  const std::vector<PdfPlace>& places = file.places;
  const size_t held = placesHolding(source, file.start, places);
  if (held == places.size() || shift == 0) return {};
  const PdfPlace& past = places[held];  // the first place past the gap
  uint64_t lowest = held ? file.start + places[held - 1].offset : file.start;
  uint64_t highest = file.start + past.offset + past.text.size() - 1;
  // where the first piece ends inside a deflated stream, the stream breaks there
  const uint64_t splitObject = lowest;
  uint64_t stoppedAt = 0;
  const bool checked = held && PdfFlateStream(source, splitObject).has_value();
  if (checked) {
    if (!streamInflates(source, splitObject, stoppedAt)) {
      highest = std::min(highest, stoppedAt);
      lowest = std::max(lowest, stoppedAt > kBreakReach ? stoppedAt - kBreakReach : 0);
    } else {
      lowest = std::max(lowest, stoppedAt);
    }
  } else if (highest / kPieceStep - lowest / kPieceStep > 1) {
    return {};  // more than one end that nothing tells apart
  }
  // the bytes of the first place past the gap that surely lie past it
  const uint64_t sure = std::max(highest / kPieceStep * kPieceStep, file.start + past.offset);
  auto pastFollows = [&](Source& cached, uint64_t length) {
    if (length > shift || (!later && length != shift)) return false;
    const uint64_t skip = sure - file.start - past.offset;
    std::string bytes(past.text.size() - skip, '\0');
    return cached.read(sure + length, bytes.data(), bytes.size()) == bytes.size() &&
           past.text.compare(skip, std::string::npos, bytes) == 0;
  };
  auto placesHold = [&](Source& joined, uint64_t, uint64_t length) -> std::optional<Found> {
    const size_t holding = placesHolding(joined, 0, places);
    uint64_t unused = 0;
    if (holding <= held || (checked && !streamInflates(joined, places[held - 1].offset, unused)))
      return Found{};
    const uint64_t limit = std::min(file.maxLength, joined.size());
    if (holding == places.size()) {
      const Found found = length == shift ? ParsePdf(joined, 0, limit) : Found{};
      return found.verified ? found : Found{};
    }
    if (!later || length >= shift) return Found{};
    return carvePdf({joined, 0, limit, places}, shift - length, *later, nullptr);
  };
  const GapSearch search{file.start, lowest, highest, std::min(shift, kPdfMaxGap), kPdfMaxGapTries};
  return SearchGap(source, search, pastFollows, placesHold, gap);
}

// The cross reference the "startxref" at `pointer` names, found at its
// offset from `start` plus the bytes of the gaps before it; how many those
// are comes back in `shift`. A cross reference that lies where another
// file's header would have it is that file's.
std::vector<PdfPlace> crossReferenceAcrossGaps(Source& source, uint64_t start, uint64_t pointer,
                                               uint64_t& shift) {
  Cursor c(source, start, std::min(pointer + 32, source.size()) - start);
  const std::optional<uint64_t> offset = StartxrefOffset(c, pointer - start);
  if (!offset || *offset >= pointer - start) return {};
  const uint64_t most = std::min(pointer - start - *offset, 2 * kPdfMaxGap) / kPieceStep * kPieceStep;
  for (shift = most; shift >= kPieceStep; shift -= kPieceStep) {
    const uint64_t at = start + *offset + shift;
    std::vector<PdfPlace> places = ReadPdfCrossReference(source, at, *offset);
    if (places.empty()) continue;
    char header[5];
    if (source.read(at - *offset, header, 5) == 5 && std::memcmp(header, "%PDF-", 5) == 0)
      return {};
    return places;
  }
  return {};
}

}  // namespace
}  // namespace pdf_gap

Found CarvePdfAcrossGap(Source& source, uint64_t start, uint64_t maxLength, Gap& gap) {
  if (!gap.budget) return {};  // (it tells no first piece)
  char header[5];
  if (source.read(start, header, 5) != 5 || std::memcmp(header, "%PDF-", 5) != 0) return {};
  ForwardSearch& marks = source.search("startxref");
  const uint64_t limit = start + maxLength;
  uint64_t pointer = start;
  for (int mark = 0; mark < pdf_gap::kMaxMarks; ++mark, ++pointer) {
    if ((pointer = marks.next(pointer, limit)) == ForwardSearch::kNone) break;
    uint64_t shift = 0;
    const std::vector<PdfPlace> places =
        pdf_gap::crossReferenceAcrossGaps(source, start, pointer, shift);
    if (places.empty()) continue;
    Gap later;
    later.budget = gap.budget;
    const Found found = pdf_gap::carvePdf({source, start, maxLength, places}, shift, gap, &later);
    if (!found.length) continue;
    if (later.length) SetLaterGap(start, later, gap);
    return found;
  }
  return {};
}

}  // namespace mennick
