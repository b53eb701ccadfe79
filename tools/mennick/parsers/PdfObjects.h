// Where a PDF's cross reference says its objects lie, and whether the bytes
// agree: each listed object must begin "N G obj" at its offset. The cross
// reference is read from the classic table ("xref" and its subsections) or
// from a cross-reference stream (its /W fields, inflated, with no row
// predictor or the "Up" one); objects kept inside object streams have no
// offset of their own and are left out.
#pragma once

#include "../Cursor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mennick {

class Source;

struct PdfPlace {
  uint64_t offset = 0;  // from the file's start
  // What must stand there: "N G obj", or "xref" for the classic table.
  std::string text;
};

// The offset written after the "startxref" at `pointer` (from the cursor's
// file start); nothing when no number follows.
std::optional<uint64_t> StartxrefOffset(Cursor& c, uint64_t pointer);

// The places the cross reference at `at` on the source lists, the cross
// reference's own among them (it lies at `offset` in the file), sorted by
// offset; empty when there is no cross reference there that can be read or
// when it lists two objects at one offset.
std::vector<PdfPlace> ReadPdfCrossReference(Source& source, uint64_t at, uint64_t offset);

// Whether the place's text stands at `start` + its offset on `source`.
bool PdfPlaceHolds(Source& source, uint64_t start, const PdfPlace& place);

// The object that begins at `at` on the source, when it holds a stream
// inflated with zlib (a /FlateDecode filter, a direct /Length): where its
// data begins on the source and how long it is.
struct PdfStream {
  uint64_t data = 0, length = 0;
};
std::optional<PdfStream> PdfFlateStream(Source& source, uint64_t at);

}  // namespace mennick
