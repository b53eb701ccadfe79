/*
 * Builds the tables that forEachMatch walks. Signatures are grouped by offset; in each group every
 * pair of first two bytes gets a bit in `used` and a chain of entries linked through `next`,
 * newest first. usedBefore turns a pair's bit into its index in `heads` by counting the bits set
 * in earlier words, which holds because `heads` is filled from a std::map in ascending pair order.
 */
#include "CandidateTable.h"

#include <algorithm>
#include <map>

namespace mennick {

namespace candidate_table {
namespace {
constexpr size_t kWords = 65536 / 64;  // a bit for each pair of first bytes
}  // namespace
}  // namespace candidate_table

CandidateTable::CandidateTable(const std::vector<Format>& formats) {
  // each signature's entry, chained to the one before it with the same offset and first two bytes
  std::vector<std::map<unsigned, int32_t>> lastOf;
  for (const Format& format : formats) {
    for (const Signature& sig : format.signatures) {
      auto group = std::find_if(groups_.begin(), groups_.end(),
                                [&](const Group& g) { return g.offset == sig.offset; });
      if (group == groups_.end()) {
        groups_.push_back({sig.offset, std::vector<uint64_t>(candidate_table::kWords), {}, {}});
        lastOf.emplace_back();
        group = groups_.end() - 1;
      }
      // Bytes 0x01 0x02 give pair 0x0201 (513): word 8, bit 1.
      const unsigned first = sig.bytes[0] | sig.bytes[1] << 8;
      group->used[first / 64] |= uint64_t{1} << (first % 64);
      // The first signature with this pair gets -1 as its chain end; each later one links to the
      // head before it.
      const auto last = lastOf[group - groups_.begin()].try_emplace(first, -1).first;
      entries_.push_back({&sig, &format, last->second});
      last->second = static_cast<int32_t>(entries_.size() - 1);
      span_ = std::max(span_, sig.offset + sig.bytes.size());
    }
  }
  for (size_t g = 0; g < groups_.size(); ++g) {
    Group& group = groups_[g];
    group.usedBefore.resize(candidate_table::kWords);
    // Running count: if word 0 has 3 bits set, usedBefore[1] is 3.
    for (size_t w = 1; w < candidate_table::kWords; ++w)
      group.usedBefore[w] =
          group.usedBefore[w - 1] + static_cast<uint32_t>(__builtin_popcountll(group.used[w - 1]));
    for (const auto& [first, head] : lastOf[g]) group.heads.push_back(head);  // ascending pairs
  }
}

bool CandidateTable::matches(const Signature& s, const uint8_t* at, size_t available) {
  if (available < s.bytes.size()) return false;
  // Bytes 0 and 1 are not compared here: the table lookup already picked the chain by them.
  for (size_t i = 2; i < s.bytes.size(); ++i)
    if ((at[i] & s.mask[i]) != s.bytes[i]) return false;
  return true;
}

}  // namespace mennick
