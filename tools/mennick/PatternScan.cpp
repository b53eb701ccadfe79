#include "PatternScan.h"

#include "SearchedLiterals.h"

#include <algorithm>
#include <hs/hs.h>
#include <thread>

namespace mennick {
namespace {

constexpr size_t kMostSlices = 4;
// Windows shorter than two of these are searched on one thread: handing
// them out would cost more than it saves.
constexpr size_t kLeastSlice = 128 * 1024;

struct Collect {
  const uint32_t* firstReach;
  const uint32_t* reaches;
  size_t scannedFrom;  // where in the window the scanned bytes begin
  size_t from;         // a literal that ends at or before it is the slice before's
  uint64_t base, before;
  std::vector<uint64_t>* starts;
};

int onMatch(unsigned int id, unsigned long long, unsigned long long to, unsigned int,
            void* context) {
  const auto& collect = *static_cast<const Collect*>(context);
  const uint64_t end = collect.scannedFrom + to;
  if (end <= collect.from) return 0;
  for (uint32_t i = collect.firstReach[id]; i < collect.firstReach[id + 1]; ++i) {
    const uint32_t reach = collect.reaches[i];
    if (end < reach) continue;
    const uint64_t start = collect.base + end - reach;
    if (start < collect.before) collect.starts->push_back(start);
  }
  return 0;
}

}  // namespace

PatternScan::PatternScan(const std::vector<Format>& formats) {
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
    firstReach_.push_back(static_cast<uint32_t>(reaches_.size()));
    reaches_.insert(reaches_.end(), literal.reaches.begin(), literal.reaches.end());
    longest_ = std::max(longest_, literal.bytes.size());
  }
  firstReach_.push_back(static_cast<uint32_t>(reaches_.size()));
  std::vector<const char*> bytes;
  std::vector<size_t> lengths;
  std::vector<unsigned> flags(literals.size(), 0), ids;
  for (size_t i = 0; i < literals.size(); ++i) {
    bytes.push_back(literals[i].bytes.data());
    lengths.push_back(literals[i].bytes.size());
    ids.push_back(static_cast<unsigned>(i));
  }
  hs_compile_error_t* failure = nullptr;
  if (hs_compile_lit_multi(bytes.data(), flags.data(), ids.data(), lengths.data(),
                           static_cast<unsigned>(literals.size()), HS_MODE_BLOCK, nullptr,
                           &database_, &failure) != HS_SUCCESS) {
    error_ =
        failure && failure->message ? failure->message : "the signatures could not be compiled";
    hs_free_compile_error(failure);
    database_ = nullptr;
    return;
  }
  hs_scratch* scratch = nullptr;
  if (hs_alloc_scratch(database_, &scratch) != HS_SUCCESS) {
    error_ = "no memory for the pattern engine";
    return;
  }
  scratches_.push_back(scratch);
  workers_ = std::make_unique<SliceWorkers>(
      std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMostSlices));
  while (scratches_.size() < workers_->slices()) {
    hs_scratch* clone = nullptr;
    if (hs_clone_scratch(scratches_.front(), &clone) != HS_SUCCESS) break;
    scratches_.push_back(clone);
  }
  sliceStarts_.resize(scratches_.size());
}

PatternScan::~PatternScan() {
  workers_.reset();  // no slice is searched past here
  for (hs_scratch* scratch : scratches_) hs_free_scratch(scratch);
  hs_free_database(database_);
}

void PatternScan::searchSlice(size_t slice, const uint8_t* data, size_t from, size_t to,
                              uint64_t base, uint64_t before, std::vector<uint64_t>& starts) const {
  starts.clear();
  // from the first byte of a literal that ends just past `from`
  const size_t scannedFrom = from - std::min(from, longest_ - 1);
  Collect collect{firstReach_.data(), reaches_.data(), scannedFrom, from, base, before, &starts};
  hs_scan(database_, reinterpret_cast<const char*>(data + scannedFrom),
          static_cast<unsigned>(to - scannedFrom), 0, scratches_[slice], onMatch, &collect);
}

void PatternScan::candidates(const uint8_t* data, size_t length, uint64_t base, uint64_t before,
                             std::vector<uint64_t>& starts) const {
  const size_t slices =
      std::clamp<size_t>(length / kLeastSlice, 1, std::min(workers_->slices(), scratches_.size()));
  workers_->run(slices, [&](size_t slice) {
    searchSlice(slice, data, length * slice / slices, length * (slice + 1) / slices, base, before,
                sliceStarts_[slice]);
  });
  starts.clear();
  for (size_t slice = 0; slice < slices; ++slice)
    starts.insert(starts.end(), sliceStarts_[slice].begin(), sliceStarts_[slice].end());
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
}

}  // namespace mennick
