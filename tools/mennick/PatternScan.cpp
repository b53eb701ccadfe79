#include "PatternScan.h"

#include <algorithm>
#include <cstdio>
#include <hs/hs.h>

namespace mennick {
namespace {

// A signature as a pattern: each byte escaped, "??" as any byte.
std::string patternOf(const Signature& signature) {
  std::string pattern;
  char escaped[8];
  for (size_t i = 0; i < signature.bytes.size(); ++i) {
    if (!signature.mask[i]) {
      pattern += '.';
      continue;
    }
    std::snprintf(escaped, sizeof escaped, "\\x%02X", signature.bytes[i]);
    pattern += escaped;
  }
  return pattern;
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
      patterns.push_back(patternOf(signature));
      reach_.push_back(static_cast<uint32_t>(signature.offset + signature.bytes.size()));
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
