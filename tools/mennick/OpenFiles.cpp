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

void OpenFiles::add(uint64_t pos, const Format& family) {
  if (ranges_.empty() || files_.size() >= kMaxOpenFiles) return;
  const Range& last = ranges_.back();
  files_.push_back({joinedSize() - last.length + (pos - last.start), family});
}

uint64_t OpenFiles::close(Source& joined, const Catalog& catalog,
                          const std::function<bool(const FoundFile&)>& write) {
  const Range last = ranges_.back();
  const uint64_t lastAt =
      joinedSize() - last.length;  // where the last range begins in the joined view
  uint64_t checkedTo = 0;          // the end of the last closed file whose bytes were checked
  std::vector<Open> still;
  for (const Open& file : files_) {
    if (file.start < checkedTo) continue;  // a part of a file that closed
    const uint64_t maxLength = std::min(file.family.maxSize, joined.size() - file.start);
    joined.takeRanOut();
    const Found found = file.family.parser(joined, file.start, maxLength);
    if (found.length && found.before <= file.start) {
      const Format* format = catalog.find(found.format);
      if (format && !write({file.start - found.before, found.length, format, found.verified, {}})) {
        forgetRanges();
        return last.start + last.length;
      }
      if (found.verified) checkedTo = file.start - found.before + found.length;
      continue;
    }
    if (joined.takeRanOut() && maxLength < file.family.maxSize) still.push_back(file);
  }
  files_ = std::move(still);
  const uint64_t into = checkedTo > lastAt ? checkedTo - lastAt : 0;
  return last.start + std::min(into, last.length);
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
