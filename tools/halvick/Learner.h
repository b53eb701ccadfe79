// Learns what ten or more example files of one format have in common: start
// identifiers (bytes at a fixed offset from the file's start) and end
// identifiers (bytes at a fixed distance, the "extra" count, from its end),
// within what the scanner's custom formats can hold: start offsets up to
// 4096, 2 to 64 bytes an identifier, at most 64 identifiers of each kind.
//
// A learned format must be selective and must not cut files short:
// - start identifiers with fewer than 4 bytes in all are refused;
// - an end identifier is kept only where its first occurrence after the
//   start identifiers, in every example, is the one at the example's end
//   (the scanner ends a file at the first occurrence);
// - end identifiers are never given without start identifiers.
#pragma once

#include "CommonRuns.h"
#include "ExampleFile.h"

#include <functional>
#include <string>
#include <vector>

namespace halvick {

inline constexpr size_t kMaxStartOffset = 4096;
inline constexpr size_t kMaxIdentifiers = 64;
inline constexpr size_t kMinStartBytes = 4;
inline constexpr size_t kMaxEndIdentifiers = 4;
inline constexpr size_t kMaxEndCandidates = 16;

struct EndIdentifier {
  size_t extra;  // bytes after the identifier up to the file's end
  std::vector<uint8_t> bytes;
};

struct Learned {
  std::vector<Run> starts;
  std::vector<EndIdentifier> ends;
  std::string failure;  // empty when a pattern was learned
};

// `progress` receives whole percentages from 0 to 100.
Learned Learn(const std::vector<ExampleFile>& examples, const std::function<void(int)>& progress);

}  // namespace halvick
