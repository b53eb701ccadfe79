// Where the walks of long chains of records went (the chunks of an AVI's
// movie list, the elements of a Matroska segment), kept for the run: the
// candidates of a crafted disk may each lead into one long chain, and each
// would walk all of it. A walk notes, at the first record past each 4 KiB
// of the source that read right (its checkpoints), how the chain ended; a
// later walk of a chain with the same end that comes to one of those
// records goes on over the same records to the same ending, and takes it
// at once. So a chain is walked about once, whatever leads into it.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mennick {

class WalkedChains {
 public:
  // How a chain ended, on the source: it filled its container (`whole`),
  // or its walk broke at `brokeAt`, past the last record that read right,
  // which ends at `checkedTo`.
  struct Ending {
    bool whole = false;
    uint64_t brokeAt = 0, checkedTo = 0;
  };

  // One walk of a chain whose container ends at `end` (on the source).
  class Walk {
   public:
    Walk(WalkedChains& chains, uint64_t end) : chains_(chains), end_(end) {}
    // How the chain ends, where a walk before read the record at `at` right.
    std::optional<Ending> known(uint64_t at) const {
      const auto kept = chains_.kept_.find(at);
      if (kept == chains_.kept_.end() || kept->second.first != end_) return std::nullopt;
      return kept->second.second;
    }
    // The record at `at` read right.
    void passed(uint64_t at) {
      if (checkpoints_.empty() || at / kStride != checkpoints_.back() / kStride)
        checkpoints_.push_back(at);
    }
    // How the chain ended: kept at this walk's checkpoints.
    void ended(const Ending& ending) {
      for (uint64_t at : checkpoints_) {
        if (chains_.kept_.size() >= kMostCheckpoints) break;
        chains_.kept_[at] = {end_, ending};
      }
    }

   private:
    WalkedChains& chains_;
    uint64_t end_;
    std::vector<uint64_t> checkpoints_;
  };

 private:
  static constexpr uint64_t kStride = 4096;
  static constexpr size_t kMostCheckpoints = 1u << 20;
  std::unordered_map<uint64_t, std::pair<uint64_t, Ending>> kept_;  // the end, the ending
};

}  // namespace mennick
