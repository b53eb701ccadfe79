// A file the scan found: where it lies on the source, in one piece or
// several, and what its walk made of it.
#pragma once

#include "Catalog.h"
#include "DeviceViews.h"

#include <cstdint>
#include <vector>

namespace mennick {

struct FoundFile {
  uint64_t start = 0;
  uint64_t length = 0;             // its bytes, in all its pieces
  const Format* format = nullptr;  // nullptr: a structure the catalogue does not name
  bool verified = false;           // see Found::verified
  // Its pieces on the source in the file's order, where it lies in more
  // than one (write mode: around other data); empty: the one piece from
  // `start` on.
  std::vector<Range> split;
  // Its structure never closed: it is written as it stands, its part so far.
  bool cutShort = false;
  bool lengthInHeader = false;    // see Found::lengthInHeader
  bool startsItsOwnFile = false;  // see Found::startsItsOwnFile
  // Written at once, while whether it lies in pieces is decided once the
  // scan has passed its span (AroundRecovered): where it was written is kept.
  bool held = false;
  // A held file found to lie in other pieces (where its walk checked them,
  // as long as they make it): written again over what was written of it,
  // under the same name.
  bool repieced = false;

  // Where its first piece may end from on, where its check could not tell
  // (0: it ends where `split` says).
  uint64_t firstEndsFrom = 0;
  // Its walk broke off and no rest was joined: the bytes surely its own,
  // cut (Gap::firstPiece); its rest may yet lie past files the scan
  // recovers.
  bool firstPiece = false;

  std::vector<Range> pieces() const;
  // Where its first piece ends on the source.
  uint64_t firstEnd() const { return split.empty() ? start + length : split.front().end(); }
  // Where its bytes end on the source: the end of the piece that lies last.
  uint64_t end() const;
};

// A file found at `start` with `length` bytes, around the gaps a search
// left out: its pieces in order.
std::vector<Range> PiecesAround(uint64_t start, uint64_t length, const Gap& gap);

}  // namespace mennick
