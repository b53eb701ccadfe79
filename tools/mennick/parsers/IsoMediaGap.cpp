// MP4 and MOV in two pieces, split inside the media data box: the movie
// box's sample tables place every sample of an H.264 or H.265 track in the
// file, and the NAL units of each sample must fill it exactly by their
// length fields. A movie box before the media data is read in the first
// piece; one after it is looked for where the media data box ends plus a
// whole number of sectors (the gap), and a movie box found there is that
// file's only where its tables fit the first piece. The samples are walked
// in file order to the first whose units do not add up (the break); the
// first piece ends between the last length field that read right and the
// one that did not. A gap fits where the samples past the break read right
// past it; it is kept where every sample from the break on adds up across
// it, the unit the joint cuts holds no start code, and the top-level boxes
// then run on to the movie box.
//
// What that checks is the length fields and unit headers of the video
// samples, not the coded pictures between them, nor the sound: where the
// first piece may end at several sector boundaries inside one unit or in
// the sound between units, the last of those whose bytes break no start
// code rule is taken, and a gap of random data leaves them untold. A file
// so joined is therefore never a checked one: what lies in its span is
// still found. A movie box before the media data whose samples break
// where no gap fits gives the movie as it lies, named cut.
#include "ParserList.h"
#include "GapSearch.h"
#include "IsoMediaSamples.h"
#include "../Bytes.h"
#include "../CachedDevice.h"
#include "../ForwardSearch.h"
#include "../Source.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace mennick {
namespace iso_media_gap {
namespace {

constexpr uint64_t kMaxGap = 64ull << 20;       // the most bytes between two pieces
constexpr uint64_t kMaxGapTries = 1 << 12;      // joins checked, at the most
constexpr uint64_t kMaxMovieBox = 32ull << 20;  // a movie box read whole, at the most
constexpr int kMaxTopLevelBoxes = 16;           // before the media data box
constexpr int kMaxMarks = 4;                    // movie boxes tried past the media data
constexpr int kSamplesBetweenCounts = 64;       // what the walk read is counted so often

// Where a file's boxes lie, from its start.
struct Layout {
  uint64_t dataStart = 0, dataEnd = 0;  // the media data box's payload
  std::vector<uint8_t> movie;           // the body of a movie box before it
};

// A box header at `at` on `source`: its type and size (0 where it has none).
std::pair<std::string_view, uint64_t> boxAt(Source& source, uint64_t at, uint8_t (&h)[16],
                                            size_t& header) {
  if (source.read(at, h, 16) != 16) return {{}, 0};
  header = be32(h) == 1 ? 16 : 8;
  const uint64_t size = header == 16 ? be64(h + 8) : be32(h);
  return {{reinterpret_cast<const char*>(h + 4), 4}, size < header ? 0 : size};
}

// The body of the movie box at `at`, read whole; empty where it is too large.
std::vector<uint8_t> movieBody(Source& source, uint64_t at, uint64_t size, size_t header) {
  if (size > kMaxMovieBox) return {};
  std::vector<uint8_t> body(size - header);
  if (source.read(at + header, body.data(), body.size()) != body.size()) return {};
  return body;
}

// The top-level boxes of the file at `start` up to its media data box.
std::optional<Layout> layoutOf(Source& source, uint64_t start, uint64_t maxLength) {
  Layout layout;
  uint64_t at = 0;
  for (int box = 0; box < kMaxTopLevelBoxes && at < maxLength; ++box) {
    uint8_t h[16];
    size_t header = 0;
    const auto [type, size] = boxAt(source, start + at, h, header);
    if (!size || size > maxLength - at) return {};
    if (type == "moov" && (layout.movie = movieBody(source, start + at, size, header)).empty())
      return {};
    if (type == "mdat") {
      layout.dataStart = at + header;
      layout.dataEnd = at + size;
      return layout;
    }
    at += size;
  }
  return {};
}

// The samples the movie box lists, where all lie in the media data.
std::vector<NalSample> samplesOf(const Layout& layout) {
  std::vector<NalSample> samples = NalSamples(layout.movie);
  if (samples.empty() || samples.front().offset < layout.dataStart ||
      samples.back().end() > layout.dataEnd)
    return {};
  return samples;
}

// The first of `samples` that ends past file offset `offset`.
std::vector<NalSample>::const_iterator endingPast(const std::vector<NalSample>& samples,
                                                  uint64_t offset) {
  return std::upper_bound(samples.begin(), samples.end(), offset,
                          [](uint64_t at, const NalSample& sample) { return at < sample.end(); });
}

// One file's search, once its samples are known.
struct Split {
  Source& source;
  uint64_t start, maxLength;
  const Layout& layout;
  const std::vector<NalSample>& samples;
  uint64_t movieShift;  // where the movie box lies past the media data: the gap; 0 unknown
};

// The first sample, by a search over them in file order, whose units do
// not add up on the first piece: past a split every sample reads wrong.
size_t firstBreak(Source& source, uint64_t start, const std::vector<NalSample>& samples) {
  size_t low = 0, high = samples.size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    uint64_t checked = 0;
    if (WalkNals(source, start, samples[middle], checked) == kNalsAddUp)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

// The search for one file's second piece: where its samples break on the
// first piece, which gap lengths the samples past the break allow, and
// whether the pieces joined at each end tried read right.
class MovieJoin {
 public:
  MovieJoin(const Split& file, Gap& gap)
      : file_(file),
        samples_(file.samples),
        start_(file.start),
        gap_(gap),
        sectors_(file.source.device(), kPieceStep),
        counted_(sectors_, kPieceStep) {}

  Found carve() {
    broken_ = firstBreak(counted_, start_, samples_);
    if (broken_ == samples_.size() && !file_.movieShift) {  // in one piece
      withinBudget();
      return {};
    }
    boundTheFirstPiece();
    readTheUnitAtTheJoint();
    const GapSearch search{start_, start_ + checked_ - 1, start_ + failed_,
                           file_.movieShift ? file_.movieShift : kMaxGap, kMaxGapTries};
    const Found joined = SearchGap(
        file_.source, search,
        [this](Source& cached, uint64_t length) { return gapLengthFits(cached, length); },
        [this](Source& pieces, uint64_t at, uint64_t length) { return join(pieces, at, length); },
        gap_);
    if (joined.length || file_.movieShift || !broken_ || broken_ == samples_.size()) return joined;
    return cutAsItLies();
  }

 private:
  // What the sample walks on the source read since last asked counts as
  // the search's; whether its budget holds.
  bool withinBudget() {
    gap_.searched += sectors_.cost() - accounted_;
    accounted_ = sectors_.cost();
    return gap_.searched < gap_.budget;
  }

  // The first piece ends past the last byte that read right, and at most at
  // the first that did not (or where the media data ends); the first sample
  // wholly past that tells the gap lengths that may fit, and so does the
  // rest of the sample broken, where its length field lies past the gap
  // whole.
  void boundTheFirstPiece() {
    checked_ = file_.layout.dataStart;
    breakAt_ = failed_ = file_.layout.dataEnd;
    if (broken_) WalkNals(counted_, start_, samples_[broken_ - 1], checked_);
    if (broken_ < samples_.size()) {
      breakAt_ = WalkNals(counted_, start_, samples_[broken_], checked_);
      failed_ = std::min(failed_, breakAt_ + samples_[broken_].lengthSize);
    }
    withinBudget();
    probe_ = std::lower_bound(
        samples_.begin(), samples_.end(), failed_ + 1,
        [](const NalSample& sample, uint64_t offset) { return sample.offset < offset; });
    fieldPast_ = broken_ < samples_.size() &&
                 (start_ + breakAt_) / kPieceStep == (start_ + failed_) / kPieceStep;
  }

  // The unit the first piece may end in, past its last length field read
  // right: no start code may lie in it, neither in the bytes before the
  // joint (as the first piece has them) nor in those past it (as the
  // second piece has them, past each gap length).
  void readTheUnitAtTheJoint() {
    const auto holding = endingPast(samples_, checked_ - 1);
    unitEnd_ = checked_ > file_.layout.dataStart && holding != samples_.end()
                   ? std::min(UnitEnd(counted_, start_, *holding, checked_), breakAt_)
                   : checked_;
    const std::vector<uint64_t> codes = StartCodeEnds(counted_, start_, checked_, unitEnd_);
    firstCodeEnd_ = codes.empty() ? UINT64_MAX : codes.front();
  }

  // Whether a gap of `length` may fit, by the samples past the break read
  // from `cached` past it.
  bool gapLengthFits(Source& cached, uint64_t length) {
    if (file_.movieShift && length != file_.movieShift) return false;
    uint64_t unused = 0;
    if (fieldPast_ &&
        WalkNalsFrom(cached, start_ + length, samples_[broken_], breakAt_, unused) != kNalsAddUp)
      return false;
    return probe_ == samples_.end() ||
           WalkNals(cached, start_ + length, *probe_, unused) == kNalsAddUp;
  }

  // Whether the samples from the probe on add up past a gap of `length`;
  // nothing where the budget is spent first.
  std::optional<bool> restAddsUp(uint64_t length) {
    uint64_t unused = 0;
    for (auto sample = probe_; sample != samples_.end(); ++sample) {
      if (WalkNals(counted_, start_ + length, *sample, unused) != kNalsAddUp) return false;
      if ((sample - probe_) % kSamplesBetweenCounts == 0 && !withinBudget()) return std::nullopt;
    }
    return true;
  }

  // What the bytes past a gap of `length` tell, read once per length.
  struct PastGap {
    bool addsUp;             // the samples from the probe on
    uint64_t lastCodeStart;  // of the last start code in the unit, as the second piece has it
  };
  const PastGap* pastGap(uint64_t length) {
    auto past = told_.find(length);
    if (past != told_.end()) return &past->second;
    const std::optional<bool> addsUp = restAddsUp(length);
    const std::vector<uint64_t> codes =
        StartCodeEnds(counted_, start_ + length, checked_, unitEnd_);
    if (!addsUp || !withinBudget()) return nullptr;
    return &told_.emplace(length, PastGap{*addsUp, codes.empty() ? 0 : codes.back() - 2})
                .first->second;
  }

  // The movie on the pieces joined, its first piece ending at `at`: the
  // samples across the joint add up, those past it too, no start code lies
  // in the unit the joint cuts, and the boxes run on past the media data.
  std::optional<Found> join(Source& joined, uint64_t at, uint64_t length) {
    const uint64_t end = at - start_;  // the first piece's, in the file
    for (auto sample = endingPast(samples_, end); sample < probe_; ++sample) {
      uint64_t unused = 0;
      if (WalkNals(joined, 0, *sample, unused) != kNalsAddUp) return Found{};
    }
    const PastGap* past = pastGap(length);
    if (!past) return std::nullopt;
    if (!past->addsUp || firstCodeEnd_ < end || (past->lastCodeStart && past->lastCodeStart >= end))
      return Found{};
    const Found boxes = ParseIsoMedia(joined, 0, std::min(file_.maxLength, joined.size()));
    // the boxes run on past the media data (to the movie box after it)
    const uint64_t least = file_.layout.dataEnd + (file_.movieShift ? 1 : 0);
    if (boxes.length < least) return Found{};
    return Found{boxes.length, boxes.format, false};
  }

  // No gap fits a movie whose samples read right up to the break: it is
  // written as its boxes give it, named cut (one whose first sample already
  // breaks is no such movie).
  Found cutAsItLies() {
    Found asItLies = ParseIsoMedia(file_.source, start_, file_.maxLength);
    asItLies.cutShort = true;
    return asItLies;
  }

  const Split file_;
  const std::vector<NalSample>& samples_;
  const uint64_t start_;
  Gap& gap_;
  // the samples are walked on the source a sector at a time (their length
  // fields lie far apart), and what that reads counts as the search's
  CachedDevice sectors_;
  Source counted_;
  uint64_t accounted_ = 0;
  size_t broken_ = 0;  // the first sample that breaks
  // in the file: past the last length field (and unit header) that read
  // right, the length field that broke, and the first byte that read wrong
  uint64_t checked_ = 0, breakAt_ = 0, failed_ = 0;
  uint64_t unitEnd_ = 0, firstCodeEnd_ = UINT64_MAX;
  std::vector<NalSample>::const_iterator probe_;
  bool fieldPast_ = false;
  std::map<uint64_t, PastGap> told_;  // per gap length
};

}  // namespace
}  // namespace iso_media_gap

Found CarveIsoMediaAcrossGap(Source& source, uint64_t start, uint64_t maxLength, Gap& gap) {
  if (!gap.budget) return {};  // (it tells no first piece)
  const std::optional<iso_media_gap::Layout> layout =
      iso_media_gap::layoutOf(source, start, maxLength);
  if (!layout) return {};
  // a movie box with samples to walk counts as the search's, like the walk
  // (one without, a sound's, is no search at all)
  auto readMovie = [&](const iso_media_gap::Layout& read) {
    gap.searched += read.movie.size();
    return gap.searched < gap.budget;
  };
  if (!layout->movie.empty()) {
    const std::vector<NalSample> samples = samplesOf(*layout);
    if (samples.empty() || !readMovie(*layout)) return {};
    return iso_media_gap::MovieJoin({source, start, maxLength, *layout, samples, 0}, gap).carve();
  }
  // the movie box after the media data: where that ends, or past a gap
  const uint64_t dataEnd = start + layout->dataEnd;
  const uint64_t rest = std::min(maxLength - layout->dataEnd, source.size() - dataEnd);
  if (ParseIsoMedia(source, dataEnd, rest).length) return {};  // in one piece
  uint8_t h[16];
  size_t header = 0;
  ForwardSearch& marks = source.search("moov");
  const uint64_t limit = std::min(source.size(), dataEnd + iso_media_gap::kMaxGap + 8);
  uint64_t mark = dataEnd + kPieceStep + 4;
  for (int tried = 0; tried < iso_media_gap::kMaxMarks; ++mark) {
    if ((mark = marks.next(mark, limit)) == ForwardSearch::kNone) break;
    const uint64_t at = mark - 4;
    if ((at - dataEnd) % kPieceStep) continue;
    ++tried;
    const auto [type, size] = iso_media_gap::boxAt(source, at, h, header);
    if (!size || !ParseIsoMedia(source, at, std::min(size, source.size() - at)).length) continue;
    iso_media_gap::Layout after = *layout;
    after.movie = iso_media_gap::movieBody(source, at, size, header);
    const std::vector<NalSample> samples = samplesOf(after);
    if (samples.empty()) continue;
    if (!readMovie(after)) return {};
    const Found found =
        iso_media_gap::MovieJoin({source, start, maxLength, after, samples, at - dataEnd}, gap)
            .carve();
    if (found.length) return found;
  }
  return {};
}

}  // namespace mennick
