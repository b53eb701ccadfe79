// Which format families may start at a position, decided by a table lookup
// on two bytes per signature offset, so that testing a position costs a few
// memory reads whatever the number of formats. Full signatures are compared
// only on a hit.
#pragma once

#include "Catalog.h"

#include <cstdint>
#include <vector>

namespace mennick {

class CandidateTable {
 public:
  // formats: every format with signatures; each becomes a family.
  explicit CandidateTable(const std::vector<Format>& formats);

  // Bytes a position needs after it to be tested completely.
  size_t span() const { return span_; }

  // Calls f(const Format& family) once for each family whose signature
  // matches at p, where `available` bytes follow p.
  template <class F>
  void forEachMatch(const uint8_t* p, size_t available, F&& f) const {
    const Format* last = nullptr;
    for (const Group& group : groups_) {
      if (available < group.offset + 2u) continue;
      const uint8_t* at = p + group.offset;
      const unsigned first = at[0] | at[1] << 8;
      const uint64_t word = group.used[first / 64], below = (uint64_t{1} << (first % 64)) - 1;
      if (!(word >> (first % 64) & 1)) continue;
      const uint32_t slot = group.usedBefore[first / 64] + __builtin_popcountll(word & below);
      for (int32_t i = group.heads[slot]; i >= 0; i = entries_[i].next) {
        const Entry& e = entries_[i];
        if (e.family == last || !matches(*e.signature, at, available - group.offset)) continue;
        last = e.family;
        f(*e.family);
      }
    }
  }

 private:
  struct Entry {
    const Signature* signature;
    const Format* family;
    int32_t next;
  };
  // The signatures at one offset, by their first two bytes. A bit per pair
  // that begins any: most positions are refused by it alone, from a table
  // small enough to stay in the cache. The pairs in use have their lists'
  // heads in order, found by counting the bits set before theirs.
  struct Group {
    uint32_t offset;
    std::vector<uint64_t> used;
    std::vector<uint32_t> usedBefore;  // per word of `used`: the bits set in the words before it
    std::vector<int32_t> heads;
  };
  static bool matches(const Signature& s, const uint8_t* at, size_t available);

  std::vector<Group> groups_;
  std::vector<Entry> entries_;
  size_t span_ = 0;
};

}  // namespace mennick
