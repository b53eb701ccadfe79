#include "AroundRecovered.h"

#include "CachedDevice.h"

#include <algorithm>
#include <numeric>

namespace mennick {
namespace {

constexpr uint64_t kLeastUnit = 512, kMostUnit = 64 * 1024;
constexpr size_t kMostBroken = 16;               // candidates kept for walking again
constexpr int kMostWalks = 8;                    // walks of one candidate
constexpr uint64_t kBrokenReach = 32ull << 20;   // how far past its start a candidate's rest may lie
constexpr size_t kViewWindow = 1024 * 1024;

bool byStart(const Range& a, const Range& b) { return a.start < b.start; }

}  // namespace

void AroundRecovered::found(const FoundFile& file) {
  starts_.insert(std::upper_bound(starts_.begin(), starts_.end(), file.start), file.start);
  if (!file.verified) return;
  for (const Range& piece : file.pieces())
    recovered_.insert(std::upper_bound(recovered_.begin(), recovered_.end(), piece, byStart), piece);
  if (firstChecked_ == UINT64_MAX)
    firstChecked_ = file.start;
  else
    distances_ = std::gcd(distances_, file.start > firstChecked_ ? file.start - firstChecked_
                                                                 : firstChecked_ - file.start);
}

uint64_t AroundRecovered::unit() const {
  if (!distances_) return kLeastUnit;
  return std::clamp<uint64_t>(distances_ & (~distances_ + 1), kLeastUnit, kMostUnit);
}

bool AroundRecovered::hold(const FoundFile& file) {
  if (file.verified || file.cut || !file.lengthInHeader || !file.split.empty()) return false;
  held_.push_back({file, file.start + file.length});
  return true;
}

void AroundRecovered::broke(uint64_t pos, const Format& family) {
  if (broken_.size() >= kMostBroken) broken_.erase(broken_.begin());
  broken_.push_back({pos, &family, pos + std::min(family.maxSize, kBrokenReach)});
}

std::vector<Range> AroundRecovered::piecesPast(uint64_t start, uint64_t need) const {
  const uint64_t u = unit();
  auto recoveredAt = [&](uint64_t at) {
    return std::binary_search(recovered_.begin(), recovered_.end(), Range{at, 0}, byStart);
  };
  std::vector<Range> pieces;
  auto next = std::upper_bound(recovered_.begin(), recovered_.end(), Range{start, 0}, byStart);
  for (uint64_t at = start; need;) {
    while (next != recovered_.end() && next->start < at) ++next;  // passed over already
    if (next == recovered_.end() || next->start - at >= need) {
      pieces.push_back({at, need});
      break;
    }
    if ((next->start - start) % u != 0) return {};
    if (next->start > at) {
      pieces.push_back({at, next->start - at});
      need -= next->start - at;
    }
    at = start + (next->end() - start + u - 1) / u * u;
    ++next;
    if (!recoveredAt(at) && std::binary_search(starts_.begin(), starts_.end(), at)) return {};
  }
  return pieces;
}

std::vector<FoundFile> AroundRecovered::decide(Source& source, const Catalog& catalog,
                                               uint64_t pos, SplitBudget& splits) {
  std::vector<FoundFile> decided;
  for (auto held = held_.begin(); held != held_.end();) {
    if (held->decideAt > pos) {
      ++held;
      continue;
    }
    const std::vector<Range> pieces = piecesPast(held->file.start, held->file.length);
    if (pieces.size() > 1) {
      // the scan has yet to pass the bytes it runs on into
      if (pieces.back().end() > held->decideAt && pos != UINT64_MAX) {
        held->decideAt = pieces.back().end();
        ++held;
        continue;
      }
      held->file.split = pieces;
    }
    decided.push_back(std::move(held->file));
    held = held_.erase(held);
  }
  for (auto broken = broken_.begin(); broken != broken_.end();) {
    const auto from =
        std::upper_bound(recovered_.begin(), recovered_.end(), Range{broken->start, 0}, byStart);
    const auto to = std::lower_bound(from, recovered_.end(), Range{broken->reach, 0}, byStart);
    const auto inReach = static_cast<size_t>(to - from);
    bool joined = false;
    if (inReach > broken->recoveredSeen && broken->walks < kMostWalks && splits.left()) {
      broken->recoveredSeen = inReach;
      ++broken->walks;
      std::vector<Range> pieces = piecesPast(broken->start, broken->reach - broken->start);
      if (pieces.size() > 1) {
        CachedDevice cached(source.device());  // counts what is read
        JoinedDevice view(cached, pieces);
        Source viewed(view, kViewWindow, kLeastUnit, nullptr);
        const Format& family = *broken->family;
        const Found again = family.parser(viewed, 0, std::min(family.maxSize, viewed.size()));
        splits.spend(cached.cost());
        if (again.verified && !again.cutShort && again.length > pieces.front().length) {
          uint64_t left = again.length;
          for (Range& piece : pieces) left -= piece.length = std::min(piece.length, left);
          std::erase_if(pieces, [](const Range& piece) { return piece.length == 0; });
          decided.push_back(
              {broken->start, again.length, catalog.find(again.format), true, std::move(pieces)});
          found(decided.back());
          joined = true;
        }
      }
    }
    if (joined || pos >= broken->reach)
      broken = broken_.erase(broken);
    else
      ++broken;
  }
  forget(pos);
  return decided;
}

void AroundRecovered::forget(uint64_t pos) {
  uint64_t keep = pos;
  for (const Held& held : held_) keep = std::min(keep, held.file.start);
  for (const Broken& broken : broken_) keep = std::min(keep, broken.start);
  std::erase_if(recovered_, [keep](const Range& r) { return r.end() <= keep; });
  std::erase_if(starts_, [keep](uint64_t start) { return start < keep; });
}

}  // namespace mennick
