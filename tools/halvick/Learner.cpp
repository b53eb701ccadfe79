/*
 * Learns start identifiers from the runs common to all heads, then end identifiers from the runs
 * common to the reversed tails. An end candidate is kept only where it first occurs after the
 * start identifiers exactly at its expected distance from each example's end. Empty or too-short
 * start results fail the learning and clear the starts.
 */
#include "Learner.h"

#include <algorithm>

namespace halvick {
namespace {

std::vector<Run> startIdentifiers(const std::vector<ExampleFile>& examples) {
  std::vector<std::span<const uint8_t>> heads;
  for (const ExampleFile& e : examples) heads.emplace_back(e.head());
  std::vector<Run> runs = CommonRuns(heads);
  // Runs come in ascending offset order, so cutting to 64 after the filter keeps those nearest the
  // start; a run at offset 4096 is kept, and its bytes may reach into the head's extra 64.
  std::erase_if(runs, [](const Run& r) { return r.offset > kMaxStartOffset; });
  if (runs.size() > kMaxIdentifiers) runs.resize(kMaxIdentifiers);
  return runs;
}

// Candidates from the reversed tails, nearest the end first.
std::vector<EndIdentifier> endCandidates(const std::vector<ExampleFile>& examples) {
  std::vector<std::vector<uint8_t>> reversed;
  // Reversing puts the last byte at offset 0, so a run's offset counts the bytes after it up to
  // the end, which is its `extra` once its bytes are turned back.
  for (const ExampleFile& e : examples) reversed.emplace_back(e.tail().rbegin(), e.tail().rend());
  std::vector<std::span<const uint8_t>> tails(reversed.begin(), reversed.end());
  std::vector<EndIdentifier> candidates;
  for (Run& run : CommonRuns(tails)) {
    std::reverse(run.bytes.begin(), run.bytes.end());
    candidates.push_back({run.offset, std::move(run.bytes)});
  }
  return candidates;
}

bool endsEveryExample(const EndIdentifier& id, const std::vector<ExampleFile>& examples,
                      uint64_t after) {
  for (const ExampleFile& e : examples) {
    // With extra 2 and a 3-byte identifier in a 100-byte file, the identifier must begin at 95.
    const uint64_t expected = e.size() - id.extra - id.bytes.size();
    if (expected < after) return false;  // it would overlap the start identifiers
    auto first = e.findFirst(id.bytes, after);
    if (!first || *first != expected) return false;
  }
  return true;
}

}  // namespace

Learned Learn(const std::vector<ExampleFile>& examples, const std::function<void(int)>& progress) {
  Learned learned;
  if (examples.size() < 2) {
    learned.failure = "at least two readable examples are needed";
    return learned;
  }
  learned.starts = startIdentifiers(examples);
  progress(10);
  size_t fixed = 0;
  uint64_t after = 0;
  for (const Run& r : learned.starts) {
    fixed += r.bytes.size();
    // `after` is the end of the furthest start identifier, and end identifiers are searched for
    // only from there.
    after = std::max<uint64_t>(after, r.offset + r.bytes.size());
  }
  if (learned.starts.empty()) {
    learned.failure = "the examples have no bytes in common at their start";
  } else if (fixed < kMinStartBytes) {
    learned.failure = "the common start pattern is too short to tell these files from others (" +
                      std::to_string(fixed) + " bytes, at least 4 needed)";
  }
  if (!learned.failure.empty()) {
    learned.starts.clear();
    return learned;
  }
  std::vector<EndIdentifier> candidates = endCandidates(examples);
  if (candidates.size() > kMaxEndCandidates) candidates.resize(kMaxEndCandidates);
  for (size_t i = 0; i < candidates.size() && learned.ends.size() < kMaxEndIdentifiers; ++i) {
    if (endsEveryExample(candidates[i], examples, after))
      learned.ends.push_back(std::move(candidates[i]));
    progress(10 + static_cast<int>(90 * (i + 1) / candidates.size()));
  }
  progress(100);
  return learned;
}

}  // namespace halvick
