#include "Scanner.h"

#include "CachedDevice.h"
#include "IndirectBlocks.h"
#include "JoinedRanges.h"

#include <algorithm>

namespace mennick {

namespace scanner {
namespace {

// Whether `again` is a better reading of a file than `first`: where the
// first found nothing, or did not check what it covers, or was cut short.
bool better(const Found& again, const Found& first) {
  return again.length && (!first.length || (again.verified && !first.verified) ||
                          (first.cutShort && !again.cutShort));
}

// The file at `pos` read again with the indirect blocks of ext2 and ext3
// left out, where that reads it better than `found`; its pieces go to `split`.
Found pastIndirectBlocks(Source& source, const Format& family, uint64_t pos, uint64_t maxLength,
                         SplitBudget& splits, const Found& found, std::vector<Range>& split) {
  std::vector<Range> pieces = PiecesPastIndirectBlocks(source, pos, maxLength);
  if (pieces.empty()) return found;
  CachedDevice cached(source.device());  // counts what is read
  JoinedDevice view(cached, pieces);
  Source viewed(view, kJoinedWindowBytes);
  const Found again = family.parser(viewed, 0, viewed.size());
  splits.spend(pos, cached.cost());
  if (!better(again, found) || again.length <= pieces.front().length || again.before) return found;
  split = JoinedRanges(pieces).devicePieces(Range{0, again.length});
  return again;
}

// A walk that went past unreadable sectors (read as zeros) and broke
// there, or was cut short before their end, tells nothing of the bytes past
// them: the file is kept from its start to the end of that stretch, its
// readable bytes as read and the stretch as zeros, cut short. So is a file
// whose walk ended on unreadable bytes it read (a frame header, a text's
// closing mark in them): nothing told where it ends. Nothing where the walk
// met none, or where it read the file whole around them.
FoundFile KeptUpToUnreadable(Source& source, const Catalog& catalog, const Format& family,
                             uint64_t pos, uint64_t maxLength, const Found& walked) {
  const Source::UnreadableMet met = source.takeUnreadableMet();
  if (met.first == Source::kNoSector || met.first < pos || walked.before) return {};
  const uint64_t end = pos + walked.length;
  const bool endsOnUnreadable = walked.length && met.readTo > end &&
                                source.firstUnreadable(end, met.readTo) == end;
  const uint64_t hole = endsOnUnreadable ? end : met.first;
  const uint64_t through = source.unreadableEnd(hole, pos + maxLength);
  if (walked.length && !endsOnUnreadable && (!walked.cutShort || end >= through)) return {};
  const Format* named = walked.length ? catalog.find(walked.format) : nullptr;
  return {pos, through - pos, named ? named : &family, false, {}, true};
}

// A walk that the bound stopped tells nothing past where it stopped: what
// it found is kept as its part so far, cut and unchecked, where it found
// anything.
FoundFile Bounded(Source& source, const Catalog& catalog, uint64_t pos, const Found& walked) {
  source.takeRanOut();
  source.takeUnreadableMet();
  if (!walked.length || walked.before) return {};
  return {pos, walked.length, catalog.find(walked.format), false, {}, true};
}

}  // namespace
}  // namespace scanner

FoundFile FileAt(Source& source, const Catalog& catalog, const Format& family, uint64_t pos,
                 SplitBudget* splits, bool& ranOut) {
  const uint64_t maxLength = std::min(family.maxSize, source.size() - pos);
  source.takeRanOut();
  source.takeUnreadableMet();
  const WalkAccounts::Walk walk(source.walks(), family.name);
  Found result = family.parser(source, pos, maxLength);
  if (walk.bounded()) return scanner::Bounded(source, catalog, pos, result);
  const FoundFile kept =
      scanner::KeptUpToUnreadable(source, catalog, family, pos, maxLength, result);
  if (kept.length) {
    source.takeRanOut();
    return kept;
  }
  const bool startsItsOwnFile = result.startsItsOwnFile;  // (whatever reading of it is kept)
  // a file cut by the end of the source may go on elsewhere, but only
  // where the format allows it more bytes than the source has
  ranOut = source.takeRanOut() && maxLength < family.maxSize && (!result.length || result.cutShort);
  // (a walk cut short holds its part so far, for where the rest is not found)
  const FoundFile ranOutPart = result.length ? FoundFile{pos, result.length,
                                                         catalog.find(result.format),
                                                         result.verified, {}, true}
                                             : FoundFile{};
  // where no later range goes on past the source's end, the rest of a file
  // that runs off it may lie before it
  if (ranOut && !(splits && source.endsDevice())) return ranOutPart;
  // a file whose walk broke, whose check failed over its span, or that was
  // cut short may lie in pieces: in order past the indirect blocks of an
  // ext2 volume, or around other data
  std::vector<Range> split;
  uint64_t firstEndsFrom = 0;
  bool joined = false, firstPiece = false;
  const bool wantsPieces = !result.length || !result.verified || result.cutShort;
  if (wantsPieces && splits) {
    const SplitBudget::Timed timed(*splits);
    if (splits->left(pos))
      result = scanner::pastIndirectBlocks(source, family, pos, maxLength, *splits, result, split);
    joined = !split.empty();
    if (!joined && family.gapCarver) {
      Gap gap;
      // (where the budget allows no search, the carver may still tell the first piece)
      gap.budget = splits->allows(family.gapCarver, pos) ? splits->left(pos) : 0;
      gap.mostBytes = family.maxSize;
      const Found carved = family.gapCarver(source, pos, maxLength, gap);
      splits->searched(family.gapCarver, pos, gap, carved.length > 0);
      if (carved.length) {
        result = carved;
        if (gap.length) split = PiecesAround(pos, carved.length, gap);
        if (gap.length && !gap.behind) firstEndsFrom = gap.firstFrom;
        joined = true;
      } else if (gap.firstPiece && !result.length) {
        result = {gap.firstPiece, family.name, true, 0, true};
        firstPiece = true;
      }
    }
  }
  ranOut = ranOut && !joined && !firstPiece;
  if (ranOut) return ranOutPart;
  if (!result.length) return {};
  // a trailer found past the source's first byte less than its file's length
  if (result.before > pos) return {};
  const bool inOnePiece = split.empty();
  FoundFile found{
      pos - result.before, result.length,   catalog.find(result.format),         result.verified,
      std::move(split),    result.cutShort, result.lengthInHeader && inOnePiece, startsItsOwnFile};
  found.firstEndsFrom = firstEndsFrom;
  found.firstPiece = firstPiece;
  return found;
}

namespace scanner {
namespace {
// Formats one structure walk tells apart by content (an F4V, a movie).
bool OneFamily(const Format* a, const Format* b) {
  return a == b || (a && b && !a->parserName.empty() && a->parserName == b->parserName);
}
// A find inside an unchecked carve of its family is a part of it (a box of
// an ISO media file read as a movie, an InDesign document's second master
// page), unless its head is one only a file's start has.
bool PartOf(const FoundFile& found, const Format* container) {
  return !found.startsItsOwnFile && OneFamily(container, found.format);
}
}  // namespace
}  // namespace scanner

FoundFile Scanner::tryPosition(uint64_t pos, const uint8_t* bytes, size_t available) {
  FoundFile found;
  table_.forEachMatch(bytes, available, [&](const Format& family) {
    if (found.length) return;
    bool ranOut = false;
    found = FileAt(source_, catalog_, family, pos, splits_, ranOut);
    if (!found.length && source_.gone()) {
      // the source went while the walk read the file: what the window holds
      // of it is all there is, and it is kept, cut
      size_t held = 0;
      if (source_.held(pos, 1, held)) found = {pos, held, &family, false, {}, true};
    } else if (ranOut && onRunOff_) {
      // (its bytes up to the end of the range are its own)
      if (PassedStretch* passed = source_.passed()) passed->take({pos, source_.size() - pos});
      onRunOff_(pos, family);
      found = {};  // followed into the next range, not written now
    } else if (!found.length && around_ && (family.gapCarver || family.placesParts)) {
      around_->broke(pos, family);  // its rest may lie past files the scan recovers
    }
  });
  return found;
}

const uint8_t* Scanner::windowAt(uint64_t pos, size_t need, uint64_t until, size_t& available) {
  if (!patterns_) return source_.window(pos, need, until, available);
  size_t held = 0;
  if (pos < searchedTo_ && source_.windowMoves() == searchedMoves_ &&
      source_.held(pos, need, held) && pos + held == searchedTo_) {
    const uint8_t* window = source_.window(pos, need, until, available);  // as it holds it
    positions_.assign(std::lower_bound(searched_.begin(), searched_.end(), pos), searched_.end());
    return window;
  }
  const uint8_t* window = patterns_->window(source_, pos, need, until, available, positions_);
  searched_ = positions_;
  searchedTo_ = window ? pos + available : 0;
  searchedMoves_ = source_.windowMoves();
  return window;
}

void Scanner::positionsToTest(uint64_t pos, uint64_t last) {
  if (patterns_) {  // the search's candidates, in order
    positions_.erase(std::lower_bound(positions_.begin(), positions_.end(), last),
                     positions_.end());
    return;
  }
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
  // the unverified finds the walk is inside: where each begins and ends, and
  // its format
  struct Inside {
    uint64_t start, end;
    const Format* format;
  };
  std::vector<Inside> inside;
  // the last position tested needs its span read, and nothing past it
  const uint64_t until = end + (span - 1);
  uint64_t pos = onGrid(start);
  while (pos < end) {
    size_t available = 0;
    const uint8_t* window = windowAt(pos, span, until, available);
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
    positionsToTest(pos, last);
    for (uint64_t at : positions_) {
      if (source_.fatal()) return false;  // (a walk or a copy met the source's failure)
      const auto skipped = std::find_if(skipped_.begin(), skipped_.end(), [at](const Range& r) {
        return at >= r.start && at - r.start < r.length;
      });
      if (skipped != skipped_.end()) {
        next = onGrid(skipped->start + skipped->length);
        break;
      }
      std::erase_if(inside, [at](const Inside& file) { return file.end <= at; });
      // Files a wrong length covers lie on the sectors of the space around
      // it, which start where the outermost container starts: a byte-by-byte
      // scan that found it off the disk's sectors follows its own.
      if (!inside.empty() && (at - inside.front().start) % kSectorStep != 0) continue;
      FoundFile found = tryPosition(at, window + (at - pos), static_cast<size_t>(windowEnd - at));
      if (!found.length) continue;
      if (std::any_of(inside.begin(), inside.end(),
                      [&](const Inside& file) { return scanner::PartOf(found, file.format); }))
        continue;
      // a held file's pieces are decided once the scan has passed its span
      if (around_) found.held = around_->found(found);
      if (!report(found, at, onFound)) {
        onProgress(found.end());
        return true;
      }
      if (!found.split.empty()) {  // the other data in its gaps is scanned, its pieces are not
        // (where its check could not tell where its first piece ends, the
        // bytes it may end in too: a file may begin there)
        const bool endTold = found.verified || !found.firstEndsFrom;
        next = onGrid(endTold ? found.firstEnd() : found.firstEndsFrom);
        break;
      }
      if (!found.verified) {
        inside.push_back({found.start, found.end(), found.format});
        continue;
      }
      next = onGrid(found.end());
      break;
    }
    const uint64_t reached = next ? next : pos + (last - pos + step_ - 1) / step_ * step_;
    if (splits_) splits_->addRead(pos, std::min(reached, end));
    source_.walks().addScanned(std::min(reached, end) - pos);
    pos = reached;
    std::erase_if(skipped_, [pos](const Range& r) { return r.end() <= pos; });
    if (around_ && around_->pending())
      for (const FoundFile& file : around_->decide(source_, catalog_, pos, false, *splits_))
        if (!report(file, pos, onFound)) return true;
    onProgress(std::min(pos, end));
  }
  if (around_ && around_->pending())
    for (const FoundFile& file : around_->decide(source_, catalog_, pos, true, *splits_))
      if (!report(file, pos, onFound)) break;
  return !source_.fatal();
}

bool Scanner::report(const FoundFile& file, uint64_t pos,
                     const std::function<bool(const FoundFile&)>& onFound) {
  // a later file's piece may lie where this one's bytes were passed, but not
  // where it begins nor in the bytes of a checked one
  if (PassedStretch* passed = source_.passed()) {
    passed->take({file.start, kSectorStep});
    if (file.verified) {
      for (const Range& piece : file.pieces()) passed->take(piece);
      passed->noteChecked(file.start);
    }
  }
  if (!file.split.empty())  // the other data in its gaps is scanned, its pieces are not
    for (auto piece = file.split.begin() + 1; piece != file.split.end(); ++piece)
      if (piece->end() > pos) skipped_.push_back(*piece);
  return !file.format || onFound(file);
}

}  // namespace mennick
