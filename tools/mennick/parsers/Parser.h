// A structure parser decides whether a candidate really starts a file of its
// family, and if so how long the file is, by walking the format's own
// structure (markers, chunks, boxes, directories), never by looking for the
// next file's header. It may tell formats of one family apart by content
// (a ZIP that is a DOCX) and then names the one it found.
//
// A parser reads through a Cursor (Cursor.h). A pointer that the cursor's
// peek or span gives, and every view made from it (a box's type as a
// string_view), lives until the next call on that cursor: a later peek, span,
// read, find or integer read may fill its buffer again or move it, and a
// seek or skip leads to one. Copy what is needed past that call first (the
// type into a value, a flag into a bool).
#pragma once

#include <cstdint>
#include <string_view>

namespace mennick {

class Source;

struct Found {
  uint64_t length = 0;      // 0: not a file of this family
  std::string_view format;  // the catalogue name of what was found
  // The structure walk has checked the bytes the file covers: sums over
  // them, decoded data, chained records that each prove where the next
  // lies, text byte by byte (each parser that sets it says what it checked
  // in its opening comment). False where a length field spans bytes
  // nothing checks (pixels, samples, pages, media data, sections a header
  // merely places within the source): a wrong length there may cover
  // other files, so the scan goes on inside it.
  bool verified = false;
  // Where the candidate is a trailer at the file's end (a disk image's
  // footer), the bytes of the file before it: the file starts there, and
  // `length` counts them too.
  uint64_t before = 0;
  // The walk stopped before the file's structure closed (a stream that
  // never ended), where the bytes that follow fail its check: in write mode
  // the rest may lie past other data.
  bool cutShort = false;
  // The length is the header's own field over bytes nothing checks (a
  // bitmap's pixels, a database's pages, a sound's samples), and nothing
  // in them can be another file: in write mode, where the span holds files
  // the scan checked, the file may lie in pieces around them.
  bool lengthInHeader = false;
  // The walk began at a head that only a file's own start has (an ISO media
  // file's file-type box): inside an unchecked carve of its family it is a
  // file of its own, not a part of that carve read again.
  bool startsItsOwnFile = false;
};

// A find of a format whose head only a file's own start has (a RIFF form, a
// Matroska header): whatever was walked starts a file of its own.
inline Found AsItsOwnFile(Found found) {
  found.startsItsOwnFile = found.length > 0;
  return found;
}

// start: the candidate's offset on the source; maxLength: the most bytes the
// file may have (the format's largest size, cut at the end of the source).
using ParseFn = Found (*)(Source& source, uint64_t start, uint64_t maxLength);

// Bytes on the source between two pieces of one file.
struct Gap {
  uint64_t at = 0, length = 0;  // on the source
  // The second piece lies before the first: it begins `length` bytes
  // before the file's start (and `at` is where the first piece ends).
  bool behind = false;
  // Where the first piece may end from on (on the source): its check told
  // no end from `at` on apart from the others past this one.
  uint64_t firstFrom = 0;
  // A second gap past the first, where the file lies in three pieces
  // (length 0: none); on the source.
  uint64_t laterAt = 0, laterLength = 0;
  // The search's work: the bytes it read in its tries, and the most it may
  // (what the run's budget leaves, less where the format's own is less).
  uint64_t searched = 0, budget = UINT64_MAX;
  // Where a format's check can tell how well a try it joined fits (lower
  // fits better), it says so here for that try (GapSearch.h).
  bool fitted = false;
  double fit = 0;
  // Where the search joined nothing: the bytes from the file's start that
  // are surely its own, where its walk broke off past them (0: none). The
  // file then comes out cut there, whatever the budget let the search do.
  uint64_t firstPiece = 0;
  // The most bytes the file may have (its format's limit): a file whose
  // second piece lies before it may hold more than the source has past its
  // start, where its first piece runs up to the source's end.
  uint64_t mostBytes = UINT64_MAX;
};
// For a file split in two around other data (write mode only): the file
// that starts at `start` when a gap is left out (or two, where the format's
// check allows it), found where the format has a check that tells right
// bytes from wrong ones. The length found counts the file's bytes, without
// the gaps. Given no budget, a carver tries nothing: one that tells a first
// piece (Gap::firstPiece) walks for that alone, the others return at once.
using GapCarveFn = Found (*)(Source& source, uint64_t start, uint64_t maxLength, Gap& gap);

// A family's parser and, where it has one, its gap carver (ParserTable.inc).
struct ParserEntry {
  std::string_view name;  // as a definition's "parser" key gives it
  ParseFn parse = nullptr;
  GapCarveFn carveAcrossGap = nullptr;
  // Its walk places the file's parts, or finds its place again past other
  // data: where it broke at a file the scan recovered, it may go on past it.
  bool placesParts = false;
};
// The family a definition names by its "parser" key; nullptr when unknown.
const ParserEntry* ParserByName(std::string_view name);

}  // namespace mennick
