#include "toolruns/ScannerWork.h"

#include <algorithm>
#include <cstdint>

namespace toolruns {

namespace {

constexpr size_t kFreeRangeRecordsAt = 34;  // "VDB,Blankspace" and the 20-character count
constexpr size_t kFreeRangeRecordWidth = 40;

}  // namespace

void ScannerWork::Reset() { *this = ScannerWork(); }

bool ScannerWork::TakeMapLine(ToolLineKind kind, std::string_view line) {
  if (kind == ToolLineKind::BlockSize)
    TakeBlockSize(line);
  else if (kind == ToolLineKind::FreeRanges)
    TakeFreeRanges(line);
  else
    return false;
  return true;
}

void ScannerWork::TakeBlockSize(std::string_view line) {
  devblockratio = ReadBlockRatio(line);
  mappedSize_ = true;
}

void ScannerWork::TakeFreeRanges(std::string_view line) {
  blankdata = line;
  // A count that the line's records do not back is no work: only the
  // ranges present are walked.
  const uint64_t present = line.size() > kFreeRangeRecordsAt
                               ? (line.size() - kFreeRangeRecordsAt) / kFreeRangeRecordWidth
                               : 0;
  rangesmax = std::min(ReadFreeRangeCount(line), present);
  rangesindex = 0;
  mappedRanges_ = true;
}

void ScannerWork::StopRanges() {
  rangesmax = 0;
  devblockratio = 0;
}

bool ScannerWork::Exhausted() const {
  return DastrelLines1.empty() && (devblockratio == 0 || rangesindex >= rangesmax);
}

uint64_t ScannerWork::FreeBytes() const {
  uint64_t total = 0;
  for (uint64_t k = 0; k < rangesmax; ++k) {
    const FreeRange range = ReadFreeRange(blankdata, k);
    if (!range.negativeStart) total += std::min(range.length, UINT64_MAX - total);
  }
  return total;
}

std::string ScannerWork::takeQueuedLine() {
  std::string line = DastrelLines1.front();
  DastrelLines1.erase(DastrelLines1.begin());
  return line;
}

std::string ScannerWork::NextAnswer(const RangeLine& rangeLine) {
  if (!DastrelLines1.empty()) return takeQueuedLine();
  while (!Exhausted()) {
    const uint64_t index = rangesindex++;
    const FreeRange range = ReadFreeRange(blankdata, index);
    // A record with a negative start names no place on the device: the
    // next one is tried in the same answer.
    if (!range.negativeStart) return rangeLine(range, index);
  }
  return "q";
}

std::string ScannerWork::NextBlockAnswer(const RangesLine& rangesLine, size_t maxLine) {
  if (!DastrelLines1.empty()) return takeQueuedLine();
  // The ranges that may go (as in NextAnswer, a record with a negative start
  // is passed over), read only as far as the search below looks, each with
  // the index of the record after it; the index is set back to the first
  // range not sent.
  std::vector<FreeRange> ahead;
  std::vector<uint64_t> after;
  const auto readAhead = [&](size_t count) {
    while (ahead.size() < count && !Exhausted()) {
      const FreeRange range = ReadFreeRange(blankdata, rangesindex++);
      if (range.negativeStart) continue;
      ahead.push_back(range);
      after.push_back(rangesindex);
    }
    return std::min(count, ahead.size());
  };
  const auto lineOf = [&](size_t count) {
    return rangesLine(std::vector<FreeRange>(ahead.begin(), ahead.begin() + count));
  };
  if (readAhead(1) == 0) return "q";
  // One range goes whatever its line's length. The line grows with every
  // range, so the most that fit are found by doubling and then halving the
  // count: a few lines built rather than one for each range.
  std::string line = lineOf(1);
  size_t fits = 1, tooMany = 0;  // 0: no count known to be too many
  for (;;) {
    const size_t count = readAhead(fits * 2);
    if (count == fits) break;
    std::string longer = lineOf(count);
    if (longer.size() > maxLine) {
      tooMany = count;
      break;
    }
    fits = count;
    line = std::move(longer);
  }
  while (tooMany > fits + 1) {
    const size_t count = fits + (tooMany - fits) / 2;
    std::string candidate = lineOf(count);
    if (candidate.size() > maxLine) {
      tooMany = count;
    } else {
      fits = count;
      line = std::move(candidate);
    }
  }
  for (size_t k = 0; k < fits; ++k) noteSent(ahead[k]);
  rangesindex = after[fits - 1];
  return line;
}

void ScannerWork::noteSent(const FreeRange& range) {
  sentScannedAt_.push_back(sentBytes_);
  // Ranges come in ascending order; a start behind the bytes sent before
  // (a block map out of order) adds nothing.
  sentSkipped_.push_back(range.start > sentBytes_ ? range.start - sentBytes_ : 0);
  sentBytes_ += range.length;
}

uint64_t ScannerWork::SkippedBefore(uint64_t scanned) const {
  // The last range that begins at or before the scanned count.
  const auto after = std::upper_bound(sentScannedAt_.begin(), sentScannedAt_.end(), scanned);
  if (after == sentScannedAt_.begin()) return 0;
  return sentSkipped_[static_cast<size_t>(after - sentScannedAt_.begin()) - 1];
}

bool ScannerReport::Take(ToolLineKind kind, std::string_view line) {
  switch (kind) {
    case ToolLineKind::BadBlocks:
      BadBlocks = ReadBadBlockCount(line);
      return true;
    case ToolLineKind::ScannerError:
      lastError = ReadErrorText(line);
      return true;
    case ToolLineKind::FatalDiskError:
      fataldiskerror = true;
      fatalReason = ReadErrorText(line);
      return true;
    default:
      return false;
  }
}

}  // namespace toolruns
