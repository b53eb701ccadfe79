/*
 * Picks, for each signature of the given formats, up to six fixed bytes from its longest fixed run
 * to search for, and groups the signatures that share those bytes. Each literal keeps the sorted,
 * repeat-free distances from a candidate's start to where the literal ends.
 */
#include "SearchedLiterals.h"

#include <algorithm>
#include <map>
#include <set>

namespace mennick {
namespace searched_literals {
namespace {

constexpr size_t kMostLiteralBytes = 6;

// The longest run of fixed bytes in the signature: [start, end). The first
// two bytes of every signature are fixed, so it is never empty.
std::pair<size_t, size_t> longestFixedRun(const Signature& signature) {
  size_t runStart = 0, runEnd = 0;
  for (size_t i = 0; i < signature.bytes.size();) {
    if (!signature.mask[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < signature.bytes.size() && signature.mask[end]) ++end;
    // A strictly longer run replaces the kept one, so of equally long runs the first one wins.
    if (end - i > runEnd - runStart) {
      runStart = i;
      runEnd = end;
    }
    i = end;
  }
  return {runStart, runEnd};
}

size_t differentValues(const uint8_t* bytes, size_t length) {
  return std::set<uint8_t>(bytes, bytes + length).size();
}

}  // namespace
}  // namespace searched_literals

std::vector<SearchedLiteral> ChooseSearchedLiterals(const std::vector<Format>& formats) {
  std::map<std::string, std::set<uint32_t>> reaches;
  for (const Format& format : formats)
    for (const Signature& signature : format.signatures) {
      auto [start, end] = searched_literals::longestFixedRun(signature);
      const uint8_t* bytes = signature.bytes.data();
      if (end - start > searched_literals::kMostLiteralBytes) {
        size_t best = start;
        // Example: a run [2, 12) tries windows starting at 2 to 6. Only a strictly larger count of
        // different values moves `best`, so ties keep the earliest window.
        for (size_t at = start + 1; at + searched_literals::kMostLiteralBytes <= end; ++at)
          if (searched_literals::differentValues(bytes + at, searched_literals::kMostLiteralBytes) >
              searched_literals::differentValues(bytes + best,
                                                 searched_literals::kMostLiteralBytes))
            best = at;
        start = best;
        end = best + searched_literals::kMostLiteralBytes;
      }
      // Example: offset 4 and literal end 8 give a reach of 12. The set drops a repeated reach.
      reaches[std::string(bytes + start, bytes + end)].insert(signature.offset +
                                                              static_cast<uint32_t>(end));
    }
  std::vector<SearchedLiteral> literals;
  for (const auto& [bytes, ends] : reaches)
    literals.push_back({bytes, std::vector<uint32_t>(ends.begin(), ends.end())});
  return literals;
}

}  // namespace mennick
