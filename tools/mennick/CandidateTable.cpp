#include "CandidateTable.h"

#include <algorithm>

namespace mennick {

CandidateTable::CandidateTable(const std::vector<Format>& formats) {
  for (const Format& format : formats) {
    for (const Signature& sig : format.signatures) {
      auto group = std::find_if(groups_.begin(), groups_.end(),
                                [&](const Group& g) { return g.offset == sig.offset; });
      if (group == groups_.end()) {
        groups_.push_back(
            {sig.offset, std::vector<int32_t>(65536, -1), std::vector<uint64_t>(1024)});
        group = groups_.end() - 1;
      }
      const unsigned first = sig.bytes[0] | sig.bytes[1] << 8;
      group->used[first / 64] |= uint64_t{1} << (first % 64);
      int32_t& head = group->head[first];
      entries_.push_back({&sig, &format, head});
      head = static_cast<int32_t>(entries_.size() - 1);
      span_ = std::max(span_, sig.offset + sig.bytes.size());
    }
  }
}

bool CandidateTable::matches(const Signature& s, const uint8_t* at, size_t available) {
  if (available < s.bytes.size()) return false;
  for (size_t i = 2; i < s.bytes.size(); ++i)
    if ((at[i] & s.mask[i]) != s.bytes[i]) return false;
  return true;
}

}  // namespace mennick
