#include "Scanner.h"

#include <algorithm>

namespace mennick {

std::vector<Range> FoundFile::pieces() const {
  if (!gap.length) return {{start, length}};
  std::vector<Range> pieces = {{start, gap.at - start}};
  const uint64_t second = gap.at + gap.length;
  if (gap.laterLength) {
    pieces.push_back({second, gap.laterAt - second});
    pieces.push_back({gap.laterAt + gap.laterLength, end() - gap.laterAt - gap.laterLength});
  } else {
    pieces.push_back({second, end() - second});
  }
  return pieces;
}

FoundFile FileAt(Source& source, const Catalog& catalog, const Format& family, uint64_t pos,
                 bool carveGaps, bool& ranOut) {
  const uint64_t maxLength = std::min(family.maxSize, source.size() - pos);
  source.takeRanOut();
  Found result = family.parser(source, pos, maxLength);
  Gap gap;
  // a file cut by the end of the source may go on elsewhere, but only
  // where the format allows it more bytes than the source has
  ranOut = source.takeRanOut() && maxLength < family.maxSize && (!result.length || result.cutShort);
  if (ranOut)  // (a walk cut short holds its part so far, for where the rest is not found)
    return result.length
               ? FoundFile{pos, result.length, catalog.find(result.format), result.verified,
                           result.cutShort, gap}
               : FoundFile{};
  if (!result.length) {
    if (!carveGaps || !family.gapCarver ||
        !(result = family.gapCarver(source, pos, maxLength, gap)).length)
      return {};
  } else if ((!result.verified || result.cutShort) && carveGaps && family.gapCarver) {
    // a file whose check failed over its span, or that was cut short, may
    // lie in pieces around other data
    const Found joined = family.gapCarver(source, pos, maxLength, gap);
    if (joined.length) result = joined;
  }
  // a trailer found past the source's first byte less than its file's length
  if (result.before > pos) return {};
  return {pos - result.before, result.length, catalog.find(result.format), result.verified,
          result.cutShort, gap};
}

namespace {
// Formats one structure walk tells apart by content (an F4V, a movie): a
// find of one inside a carve of the other is a part of it.
bool OneFamily(const Format* a, const Format* b) {
  return a == b || (a && b && !a->parserName.empty() && a->parserName == b->parserName);
}
}  // namespace

FoundFile Scanner::tryPosition(uint64_t pos, const uint8_t* bytes, size_t available) {
  FoundFile found;
  table_.forEachMatch(bytes, available, [&](const Format& family) {
    if (found.length) return;
    bool ranOut = false;
    found = FileAt(source_, catalog_, family, pos, carveGaps_, ranOut);
    if (ranOut && onRunOff_) {
      onRunOff_(pos, family);
      found = {};  // followed into the next range, not written now
    }
  });
  return found;
}

void Scanner::positionsToTest(const uint8_t* window, size_t available, uint64_t pos,
                              uint64_t last) {
  if (patterns_) return patterns_->candidates(window, available, pos, last, positions_);
  positions_.clear();
  for (uint64_t at = pos; at < last; at += step_) positions_.push_back(at);
}

uint64_t Scanner::onGrid(uint64_t at) const {
  if (at <= origin_) return origin_;
  return origin_ + (at - origin_ + step_ - 1) / step_ * step_;
}

bool Scanner::run(uint64_t start, uint64_t end,
                  const std::function<bool(const FoundFile&)>& onFound,
                  const std::function<void(uint64_t)>& onProgress) {
  end = std::min(end, source_.size());
  const size_t span = std::max<size_t>(table_.span(), 1);
  // the unverified finds the walk is inside: where each ends, and its format
  struct Inside {
    uint64_t end;
    const Format* format;
  };
  std::vector<Inside> inside;
  uint64_t pos = onGrid(start);
  while (pos < end) {
    size_t available = 0;
    const uint8_t* window = source_.window(pos, span, available);
    if (!window) return false;
    if (available == 0) break;
    const uint64_t windowEnd = pos + available;
    // Positions whose whole span lies in this window; the rest is
    // carried into the next one.
    uint64_t last = windowEnd == source_.size()
                        ? windowEnd
                        : windowEnd - std::min<uint64_t>(available, span - 1);
    last = std::max(std::min(last, end), pos + 1);
    uint64_t next = 0;
    positionsToTest(window, available, pos, last);
    for (uint64_t at : positions_) {
      const auto skipped = std::find_if(skipped_.begin(), skipped_.end(), [at](const Range& r) {
        return at >= r.start && at - r.start < r.length;
      });
      if (skipped != skipped_.end()) {
        next = onGrid(skipped->start + skipped->length);
        break;
      }
      std::erase_if(inside, [at](const Inside& file) { return file.end <= at; });
      if (!inside.empty() && (at - start) % kSectorStep != 0) continue;
      FoundFile found = tryPosition(at, window + (at - pos), static_cast<size_t>(windowEnd - at));
      if (!found.length) continue;
      if (std::any_of(inside.begin(), inside.end(),
                      [&](const Inside& file) { return OneFamily(file.format, found.format); }))
        continue;  // a part of the file it lies in (a box of an ISO media file read as a movie)
      if (found.format && !onFound(found)) {
        onProgress(found.end());
        return true;
      }
      if (found.gap.length) {  // the other data in the gap is scanned, the second piece is not
        std::vector<Range> pieces = found.pieces();
        skipPieces({pieces.begin() + 1, pieces.end()});
        next = onGrid(found.gap.at);
        break;
      }
      if (!found.verified) {
        inside.push_back({found.end(), found.format});
        continue;
      }
      next = onGrid(found.end());
      break;
    }
    pos = next ? next : pos + (last - pos + step_ - 1) / step_ * step_;
    onProgress(std::min(pos, end));
  }
  return !source_.fatal();
}

}  // namespace mennick
