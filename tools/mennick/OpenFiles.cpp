/*
 * Holds one source's free ranges joined in order and the files that run off the last of them, then
 * closes or cuts those files. addRange grows the joined view only while some file is open. add and
 * noteFound record, as joined offsets, where files begin in the last range. close parses each open
 * file again over the view and reports those that close as they lie on the device. takeCutFiles
 * hands out what is left and empties everything.
 */
#include "OpenFiles.h"

#include <algorithm>

namespace mennick {
namespace open_files {
namespace {
// Caps on what is held: add ignores files past 32, and addRange starts over once 64 ranges are
// joined.
constexpr size_t kMaxOpenFiles = 32;
constexpr size_t kMaxJoinedRanges = 64;
// A cut file is written only when this much of it came before the end.
constexpr uint64_t kLeastCutFile = 4096;
}  // namespace
}  // namespace open_files

bool OpenFiles::continues(const std::string& source, uint64_t start) const {
  return !ranges_.empty() && source == source_ &&
         start >= ranges_.back().start + ranges_.back().length;
}

void OpenFiles::forgetRanges() {
  files_.clear();
  ranges_.clear();
}

void OpenFiles::addRange(const std::string& source, uint64_t start, uint64_t end) {
  // A range that does not continue the held ones, or one past the cap, drops every open file; with
  // no file open the old ranges serve nothing, so only the new range is kept.
  if (!continues(source, start) || ranges_.size() >= open_files::kMaxJoinedRanges) forgetRanges();
  if (files_.empty()) ranges_.clear();  // nothing goes on from the ranges before
  source_ = source;
  // An end at or before the start joins an empty range.
  ranges_.push_back({start, end > start ? end - start : 0});
}

FoundFile OpenFiles::placedOnDevice(const FoundFile& joined) const {
  const std::vector<Range> pieces = geometry().devicePieces(joined.pieces());
  FoundFile file = joined;
  // With no device pieces the start is mapped on its own; split is filled only when the file lies
  // in two or more separate places on the device.
  file.start = pieces.empty() ? geometry().deviceAt(joined.start) : pieces.front().start;
  file.split = pieces.size() > 1 ? pieces : std::vector<Range>{};
  return file;
}

void OpenFiles::add(uint64_t pos, const Format& family) {
  if (ranges_.empty() || files_.size() >= open_files::kMaxOpenFiles) return;
  // The new file marks where every open file that began earlier would end if cut.
  const uint64_t at = geometry().joinedAtInLast(pos);
  endOpenFilesAt(at);
  files_.push_back({at, family});
}

void OpenFiles::noteFound(uint64_t pos) {
  if (files_.empty()) return;
  if (pos >= ranges_.back().start) endOpenFilesAt(geometry().joinedAtInLast(pos));
}

void OpenFiles::endOpenFilesAt(uint64_t at) {
  for (Open& file : files_)
    if (file.start < at) file.nextFound = std::min(file.nextFound, at);
}

OpenFiles::Resume OpenFiles::close(Source& joined, const Catalog& catalog, SplitBudget& splits,
                                   const std::function<bool(const FoundFile&)>& write) {
  const Range last = ranges_.back();
  const JoinedRanges joinedRanges = geometry();
  // joined offsets in the last range, as offsets on the device
  auto onDevice = [&](uint64_t at) {
    return joinedRanges.deviceAt(std::max(at, joinedRanges.lastStart()));
  };
  auto rangeOnDevice = [&](const Range& r) {
    return Range{onDevice(r.start), onDevice(r.start + r.length) - onDevice(r.start)};
  };
  // With no file checked, checkedTo stays 0 and the scan resumes at the last range's device start.
  uint64_t checkedTo = 0;  // the end of the last closed file whose bytes were checked
  Resume resume;
  std::vector<Open> still;
  std::vector<uint64_t> closedAt;  // where the files that closed begin
  for (const Open& file : files_) {
    // Files are held in the order add took them, so one starting before checkedTo lies inside a
    // file just closed; it is dropped rather than kept open.
    if (file.start < checkedTo) continue;  // a part of a file that closed
    bool ranOut = false;
    const FoundFile found = FileAt(joined, catalog, file.family, file.start, &splits, ranOut);
    if (ranOut) {  // it runs off the ranges joined so far too
      still.push_back(file);
      continue;
    }
    if (!found.length && file.family.gapCarver)
      resume.broken.push_back({joinedRanges.deviceAt(file.start), file.family});
    if (found.length) {
      closedAt.push_back(file.start);
      if (found.format && !write(placedOnDevice(found))) {
        forgetRanges();
        // A refused write forgets every open file and resumes the scan past the last range.
        return {last.start + last.length, {}, {}};
      }
      if (!found.split.empty()) {
        // Only the first piece counts as checked; the later pieces are skipped, while the gaps
        // between them are still scanned.
        checkedTo = found.firstEnd();
        for (auto piece = found.split.begin() + 1; piece != found.split.end(); ++piece)
          resume.skip.push_back(rangeOnDevice(*piece));
      } else if (found.verified) {
        checkedTo = found.end();
      }
    }
  }
  files_ = std::move(still);
  // A file that closed still bounds the cut of any file still open that began before it.
  for (uint64_t at : closedAt) endOpenFilesAt(at);
  resume.scanFrom = onDevice(checkedTo);
  return resume;
}

std::vector<OpenFiles::CutFile> OpenFiles::takeCutFiles() {
  std::vector<CutFile> cut;
  const uint64_t end = geometry().size();
  for (const Open& file : files_) {
    // Example: start 1000, nextFound 3000, a 100000-byte view gives 2000 bytes, below
    // kLeastCutFile, so no cut file is made.
    const uint64_t length = std::min({end, file.nextFound, file.start + file.family.maxSize}) -
                            file.start;
    if (length >= open_files::kLeastCutFile) cut.push_back({file.family, file.start, length});
  }
  forgetRanges();
  return cut;
}

}  // namespace mennick
