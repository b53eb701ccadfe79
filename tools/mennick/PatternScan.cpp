/*
 * Turns the formats' searched literals into Hyperscan databases and records, per literal, the
 * distances ("reaches") from a signature's start to the literal's end. When a window is read, the
 * source hands its slices to worker threads; each slice is searched with its own scratch into its
 * own list. After the read, a short stretch around each cut between slices is searched again on
 * one thread, for literals that cross it. The lists are then merged, sorted and deduplicated into
 * the window's candidate starts.
 */
#include "PatternScan.h"

#include "PatternDatabase.h"
#include "SearchedLiterals.h"

#include <algorithm>
#include <hs/hs.h>
#include <thread>

namespace mennick {
namespace pattern_scan {
namespace {

// At most this many slices, scratches and threads share one window.
constexpr size_t kMostSlices = 4;
// Windows shorter than two of these are searched on one thread: handing
// them out would cost more than it saves.
constexpr size_t kLeastSlice = 128 * 1024;

// Context handed through hs_scan to onMatch for every match of one search.
struct Collect {
  const uint32_t* firstReach;
  const uint32_t* reaches;
  size_t scannedFrom;  // where in the window the scanned bytes begin
  size_t endsAfter;    // a literal that ends at or before it is another search's
  uint64_t base;
  std::vector<uint64_t>* starts;
};

// Hyperscan gives `to` as the match's end within the scanned bytes, so adding scannedFrom makes it
// an offset within the window. Each reach of literal `id` yields one candidate start. For example,
// a literal ending at window offset 100 with reaches 4 and 120 gives base + 96 only, since a start
// before the window is skipped. Returning 0 lets the scan go on.
int onMatch(unsigned int id, unsigned long long, unsigned long long to, unsigned int,
            void* context) {
  const auto& collect = *static_cast<const Collect*>(context);
  const uint64_t end = collect.scannedFrom + to;
  if (end <= collect.endsAfter) return 0;
  for (uint32_t i = collect.firstReach[id]; i < collect.firstReach[id + 1]; ++i) {
    const uint32_t reach = collect.reaches[i];
    if (end >= reach) collect.starts->push_back(collect.base + end - reach);
  }
  return 0;
}

}  // namespace
}  // namespace pattern_scan

PatternScan::PatternScan(const std::vector<Format>& formats, const PrebuiltPatterns* prebuilt) {
  if (hs_valid_platform() != HS_SUCCESS) {
    error_ = "this processor lacks the instructions of the pattern engine";
    return;
  }
  const std::vector<SearchedLiteral> literals = ChooseSearchedLiterals(formats);
  if (literals.empty()) {
    error_ = "no signatures to search for";
    return;
  }
  for (const SearchedLiteral& literal : literals) {
    // Offsets of each literal's first reach in the flat reaches_ table.
    firstReach_.push_back(static_cast<uint32_t>(reaches_.size()));
    reaches_.insert(reaches_.end(), literal.reaches.begin(), literal.reaches.end());
    longest_ = std::max(longest_, literal.bytes.size());
  }
  // Closing entry, so firstReach_[id + 1] is valid for the last literal too.
  firstReach_.push_back(static_cast<uint32_t>(reaches_.size()));
  if (prebuilt) databases_ = PrebuiltDatabases(*prebuilt, literals);
  if (databases_.empty()) databases_ = CompileLiterals(literals, error_);
  if (databases_.empty()) return;
  // Passing the same pointer to hs_alloc_scratch grows it to fit each database in turn, so one
  // scratch serves them all.
  hs_scratch* scratch = nullptr;  // one for every database
  for (const Database& database : databases_)
    if (hs_alloc_scratch(database.get(), &scratch) != HS_SUCCESS) {
      hs_free_scratch(scratch);
      error_ = "no memory for the pattern engine";
      return;
    }
  scratches_.push_back(scratch);
  // hardware_concurrency may return 0; the clamp then gives one slice.
  workers_ = std::make_unique<SliceWorkers>(
      std::clamp<size_t>(std::thread::hardware_concurrency(), 1, pattern_scan::kMostSlices));
  // A Hyperscan scratch may not be used by two scans at once, so every slice gets its own clone.
  while (scratches_.size() < workers_->slices()) {
    hs_scratch* clone = nullptr;
    if (hs_clone_scratch(scratches_.front(), &clone) != HS_SUCCESS) {
      error_ = "no memory for the pattern engine";
      return;
    }
    scratches_.push_back(clone);
  }
  sliceStarts_.resize(scratches_.size());
}

PatternScan::~PatternScan() {
  // Workers are stopped first, so no thread still holds a scratch when it is freed.
  workers_.reset();  // no slice is searched past here
  for (hs_scratch* scratch : scratches_) hs_free_scratch(scratch);
}

void PatternScan::search(size_t slice, const uint8_t* window, size_t from, size_t to,
                         size_t endsAfter, uint64_t base, std::vector<uint64_t>& starts) const {
  pattern_scan::Collect collect{
      firstReach_.data(), reaches_.data(), from, endsAfter, base, &starts};
  for (const Database& database : databases_)
    hs_scan(database.get(), reinterpret_cast<const char*>(window + from),
            static_cast<unsigned>(to - from), 0, scratches_[slice], pattern_scan::onMatch,
            &collect);
}

const uint8_t* PatternScan::window(Source& source, uint64_t pos, size_t need, uint64_t until,
                                   size_t& available, std::vector<uint64_t>& starts) const {
  for (std::vector<uint64_t>& found : sliceStarts_) found.clear();
  const Source::SlicedRead sliced{*workers_, pattern_scan::kLeastSlice,
                                  [&](size_t slice, const uint8_t* window, size_t from, size_t to) {
                                    // With endsAfter equal to from, nothing in the slice is
                                    // filtered out. A literal running past the slice's end is
                                    // missed here and found by the seam search below.
                                    search(slice, window, from, to, from, pos, sliceStarts_[slice]);
                                  }};
  const uint8_t* window = source.window(pos, need, until, available, &sliced);
  starts.clear();
  if (!window) return nullptr;
  for (const std::vector<uint64_t>& found : sliceStarts_)
    starts.insert(starts.end(), found.begin(), found.end());
  // the literals that begin in one slice and end in the next
  const Slices slices(available, pattern_scan::kLeastSlice, workers_->slices());
  // Around a cut at 131072 with an 8-byte longest literal, bytes 131065 to 131079 are scanned.
  // Only literals ending after the cut are kept, since earlier ones were found in the slice
  // before.
  for (size_t slice = 1; slice < slices.count; ++slice) {
    const size_t cut = slices.from(slice);
    search(0, window, cut - std::min(cut, longest_ - 1), std::min(cut + longest_ - 1, available),
           cut, pos, starts);
  }
  // Seams and multiple reaches give repeats and disorder, and callers rely on sorted, unique
  // starts.
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  return window;
}

}  // namespace mennick
