#include "OpenFiles.h"

#include <algorithm>

namespace mennick {
namespace {
constexpr size_t kMaxOpenFiles = 32;
constexpr size_t kMaxJoinedRanges = 64;
// A cut file is written only when this much of it came before the end.
constexpr uint64_t kLeastCutFile = 4096;
}  // namespace

bool OpenFiles::continues(const std::string& source, uint64_t start) const {
  return !ranges_.empty() && source == source_ &&
         start >= ranges_.back().start + ranges_.back().length;
}

void OpenFiles::forgetRanges() {
  files_.clear();
  ranges_.clear();
}

void OpenFiles::addRange(const std::string& source, uint64_t start, uint64_t end) {
  if (!continues(source, start) || ranges_.size() >= kMaxJoinedRanges) forgetRanges();
  if (files_.empty()) ranges_.clear();  // nothing goes on from the ranges before
  source_ = source;
  ranges_.push_back({start, end > start ? end - start : 0});
}

uint64_t OpenFiles::joinedSize() const {
  uint64_t total = 0;
  for (const Range& range : ranges_) total += range.length;
  return total;
}

std::vector<uint64_t> OpenFiles::joints() const {
  std::vector<uint64_t> joints;
  uint64_t at = 0;
  for (size_t i = 0; i + 1 < ranges_.size(); ++i) joints.push_back(at += ranges_[i].length);
  return joints;
}

void OpenFiles::add(uint64_t pos, const Format& family) {
  if (ranges_.empty() || files_.size() >= kMaxOpenFiles) return;
  const Range& last = ranges_.back();
  files_.push_back({joinedSize() - last.length + (pos - last.start), family});
}

OpenFiles::Resume OpenFiles::close(Source& joined, const Catalog& catalog,
                                   const std::function<bool(const FoundFile&)>& write) {
  const Range last = ranges_.back();
  const uint64_t lastAt =
      joinedSize() - last.length;  // where the last range begins in the joined view
  // joined offsets in the last range, as offsets on the device
  auto onDevice = [&](uint64_t at) { return last.start + (std::max(at, lastAt) - lastAt); };
  auto rangeOnDevice = [&](const Range& r) {
    return Range{onDevice(r.start), onDevice(r.start + r.length) - onDevice(r.start)};
  };
  uint64_t checkedTo = 0;  // the end of the last closed file whose bytes were checked
  Resume resume;
  std::vector<Open> still;
  for (const Open& file : files_) {
    if (file.start < checkedTo) continue;  // a part of a file that closed
    bool ranOut = false;
    const FoundFile found = FileAt(joined, catalog, file.family, file.start, true, ranOut);
    if (ranOut) {  // it runs off the ranges joined so far too
      still.push_back(file);
      continue;
    }
    if (found.length) {
      if (found.format && !write(found)) {
        forgetRanges();
        return {last.start + last.length, {}};
      }
      if (found.gap.length) {
        checkedTo = found.gap.at;
        const std::vector<Range> pieces = found.pieces();
        for (auto piece = pieces.begin() + 1; piece != pieces.end(); ++piece)
          resume.skip.push_back(rangeOnDevice(*piece));
      } else if (found.verified) {
        checkedTo = found.end();
      }
    }
  }
  files_ = std::move(still);
  resume.scanFrom = onDevice(checkedTo);
  return resume;
}

std::vector<OpenFiles::CutFile> OpenFiles::takeCutFiles() {
  std::vector<CutFile> cut;
  const uint64_t end = joinedSize();
  for (const Open& file : files_)
    if (end - file.start >= kLeastCutFile)
      cut.push_back({file.family, file.start, end - file.start});
  forgetRanges();
  return cut;
}

}  // namespace mennick
