#include "PatternScan.h"

#include <algorithm>
#include <cstdio>
#include <hs/hs.h>

namespace mennick {
namespace {

// What the search looks for of one signature: its longest run of fixed
// bytes, and where that run ends within the signature. Every position where
// the whole signature matches has that run in its place, and the few more
// positions the run alone finds are turned down by the candidate table. The
// catalogue's thirteen signatures with "??" bytes, searched whole, took
// Hyperscan seven times as long to compile as all the others together, and
// every byte-by-byte scan pays that compile at its start.
struct SearchedRun {
  std::string pattern;  // each byte escaped
  uint32_t end = 0;     // bytes of the signature up to the run's end
};

SearchedRun longestFixedRun(const Signature& signature) {
  size_t runStart = 0, runEnd = 0;
  for (size_t i = 0; i < signature.bytes.size();) {
    if (!signature.mask[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < signature.bytes.size() && signature.mask[end]) ++end;
    if (end - i > runEnd - runStart) {
      runStart = i;
      runEnd = end;
    }
    i = end;
  }
  // A signature of "??" alone may begin anywhere.
  if (runEnd == runStart) return {".", 1};
  SearchedRun run{"", static_cast<uint32_t>(runEnd)};
  char escaped[8];
  for (size_t i = runStart; i < runEnd; ++i) {
    std::snprintf(escaped, sizeof escaped, "\\x%02X", signature.bytes[i]);
    run.pattern += escaped;
  }
  return run;
}

struct Collect {
  const std::vector<uint32_t>* reach;
  uint64_t base, before;
  std::vector<uint64_t>* starts;
};

int onMatch(unsigned int id, unsigned long long, unsigned long long to, unsigned int,
            void* context) {
  auto& collect = *static_cast<Collect*>(context);
  const uint32_t reach = (*collect.reach)[id];
  if (to < reach) return 0;
  const uint64_t start = collect.base + to - reach;
  if (start < collect.before) collect.starts->push_back(start);
  return 0;
}

}  // namespace

PatternScan::PatternScan(const std::vector<Format>& formats) {
  if (hs_valid_platform() != HS_SUCCESS) {
    error_ = "this processor lacks the instructions of the pattern engine";
    return;
  }
  std::vector<std::string> patterns;
  for (const Format& format : formats)
    for (const Signature& signature : format.signatures) {
      SearchedRun run = longestFixedRun(signature);
      patterns.push_back(std::move(run.pattern));
      reach_.push_back(signature.offset + run.end);
    }
  if (patterns.empty()) {
    error_ = "no signatures to search for";
    return;
  }
  std::vector<const char*> expressions;
  std::vector<unsigned> flags(patterns.size(), HS_FLAG_DOTALL), ids;
  for (size_t i = 0; i < patterns.size(); ++i) {
    expressions.push_back(patterns[i].c_str());
    ids.push_back(static_cast<unsigned>(i));
  }
  hs_compile_error_t* failure = nullptr;
  if (hs_compile_multi(expressions.data(), flags.data(), ids.data(),
                       static_cast<unsigned>(patterns.size()), HS_MODE_BLOCK, nullptr, &database_,
                       &failure) != HS_SUCCESS) {
    error_ =
        failure && failure->message ? failure->message : "the signatures could not be compiled";
    hs_free_compile_error(failure);
    database_ = nullptr;
    return;
  }
  if (hs_alloc_scratch(database_, &scratch_) != HS_SUCCESS) {
    error_ = "no memory for the pattern engine";
    scratch_ = nullptr;
  }
}

PatternScan::~PatternScan() {
  hs_free_scratch(scratch_);
  hs_free_database(database_);
}

void PatternScan::candidates(const uint8_t* data, size_t length, uint64_t base, uint64_t before,
                             std::vector<uint64_t>& starts) const {
  starts.clear();
  Collect collect{&reach_, base, before, &starts};
  hs_scan(database_, reinterpret_cast<const char*>(data), static_cast<unsigned>(length), 0,
          scratch_, onMatch, &collect);
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
}

}  // namespace mennick
