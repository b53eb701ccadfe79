// The work a scan hands the scanner, one piece at each of its option
// prompts: the whole lines queued for it first (a whole-device scan's one
// line), then one line per free range of the volume's block map, then "q".
//
// The answers are given only when the scanner asks: until it reads, bash
// owns the terminal and would run an early line as a command. Every window
// that walks a block map (the explore window, the quick-recovery window)
// answers through one of these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolruns/ToolLines.h"

namespace toolruns {

class ScannerWork {
 public:
  // Option lines waiting for the scanner's prompts, sent before any range.
  std::vector<std::string> DastrelLines1;
  // The block map: its free-range line kept whole, the number of ranges it
  // holds (bounded by the records present), the index of the next range to
  // send, and the volume's block size divided by 512 (0 until the block-size
  // line came; 0 sends no range).
  std::string blankdata;
  uint64_t rangesmax = 0;
  uint64_t rangesindex = 0;
  uint64_t devblockratio = 0;

  // A new scan: nothing queued, no block map.
  void Reset();
  // Takes a block-size or free-range line; false for a line of another kind.
  bool TakeMapLine(ToolLineKind kind, std::string_view line);
  void TakeBlockSize(std::string_view line);
  void TakeFreeRanges(std::string_view line);
  // The device cannot be read further: no further range is sent.
  void StopRanges();
  // Both block-map lines have come.
  bool Mapped() const { return mappedSize_ && mappedRanges_; }
  // Nothing is left to send but "q".
  bool Exhausted() const;
  // The bytes of every free range of the block map (0 before it came).
  uint64_t FreeBytes() const;

  // The answer to an option prompt: the next queued line, else the line
  // `rangeLine` builds for the next free range (given with its index), else "q".
  using RangeLine = std::function<std::string(const FreeRange& range, uint64_t index)>;
  std::string NextAnswer(const RangeLine& rangeLine);
  // The answer to an option prompt of a scanner that takes many free ranges
  // on one line: the next queued line, else the line `rangesLine` builds for
  // as many of the next free ranges as fit in `maxLine` bytes (one at least,
  // whatever its length), else "q". Each prompt then costs one exchange for
  // a block of ranges instead of one for each range.
  using RangesLine = std::function<std::string(const std::vector<FreeRange>& ranges)>;
  std::string NextBlockAnswer(const RangesLine& rangesLine, size_t maxLine);

  // The bytes of the device that lie before the scanner's position and in
  // none of the ranges given it, when it has scanned `scanned` bytes across
  // them in the order given (the scanner's count runs on across its runs):
  // its position on the device is `scanned` plus these.
  uint64_t SkippedBefore(uint64_t scanned) const;

 private:
  std::string takeQueuedLine();
  void noteSent(const FreeRange& range);

  bool mappedSize_ = false;
  bool mappedRanges_ = false;
  // Of the ranges sent, in the order sent: the scanner's count of bytes
  // where each begins, and the device's bytes before it in no range.
  std::vector<uint64_t> sentScannedAt_;
  std::vector<uint64_t> sentSkipped_;
  uint64_t sentBytes_ = 0;  // the lengths of the ranges sent, together
};

// What a scanner run reports of its troubles.
struct ScannerReport {
  uint64_t BadBlocks = 0;       // the scanner's count so far
  bool fataldiskerror = false;  // the device cannot be read further
  std::string fatalReason;
  std::string lastError;  // the text of its last error line

  // Takes a bad-block, error or fatal-error line; false for a line of another kind.
  bool Take(ToolLineKind kind, std::string_view line);
};

}  // namespace toolruns
