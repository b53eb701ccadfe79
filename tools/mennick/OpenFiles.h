// Files that run off the end of a free range in write mode, kept open across
// option lines. The caller hands the free ranges of a source in ascending
// order, one option line each; a file that was fragmented around live data
// goes on at the start of the next range. Each open file is parsed again
// over the ranges joined in order, and written when its structure closes,
// or as it stands (cut) when the ranges end. The scan mode never joins:
// its found-file lines name bytes that lie together on the device.
#pragma once

#include "Catalog.h"
#include "DeviceViews.h"
#include "JoinedRanges.h"
#include "Scanner.h"
#include "Source.h"

#include <functional>
#include <string>
#include <vector>

namespace mennick {

class OpenFiles {
 public:
  // Whether a range of `source` from `start` on follows the ranges held.
  bool continues(const std::string& source, uint64_t start) const;
  // Joins the range [start, end) of `source` after the ranges held
  // (which are dropped first when it does not continue them).
  void addRange(const std::string& source, uint64_t start, uint64_t end);
  const std::vector<Range>& ranges() const { return ranges_; }
  // Where one range meets the next in the joined view.
  std::vector<uint64_t> joints() const { return geometry().joints(); }
  const std::string& source() const { return source_; }
  bool empty() const { return files_.empty(); }

  // A file of `family` that starts at `pos` of the device, in the last
  // range, and runs off its end.
  void add(uint64_t pos, const Format& family);
  // A file found at `pos` of the device, in the last range: a file still
  // open that began before it, should it stay cut, ends there.
  void noteFound(uint64_t pos);

  // Where the scan of the last range may begin (on the device): past the
  // part of it that closed files have checked; and the pieces past the
  // first of a file closed around other data, which the scan passes over
  // (the data in its gaps is scanned).
  struct Resume {
    uint64_t scanFrom = 0;
    std::vector<Range> skip;
    // The files whose walk broke over the joined ranges and whose format
    // has a check for pieces: where each begins on the device.
    std::vector<std::pair<uint64_t, Format>> broken;
  };
  // Parses every open file over the joined ranges (`joined` reads them),
  // as pieces around other data where its walk breaks and the format has a
  // check for that (within `splits`, the budget of such searches), and
  // hands each that closes to `write` (where its pieces lie on the device;
  // false from it ends the closing).
  Resume close(Source& joined, const Catalog& catalog, SplitBudget& splits,
               const std::function<bool(const FoundFile&)>& write);

  // A file still open, cut where the next file found begins, at its
  // format's size limit or at the end of the joined ranges, whichever
  // comes first.
  struct CutFile {
    Format family;  // a copy: the catalogue it came from lives for one run
    uint64_t start, length;
  };
  // The most bytes a cut file is written past what its walk proved: where
  // the walk proved no part of it but went at least kLeastWalked into it
  // (reading its structure, or searching for its end), the head and a
  // little of what follows it, never the bytes up to the next file found.
  // A head whose walk went less far (a magic number and a length that runs
  // off) is not written: the listing lists nothing there either.
  static constexpr uint64_t kCutTail = 64 * 1024;
  static constexpr uint64_t kLeastWalked = 4096;
  // The files still open (those with enough of them before the ranges'
  // end to be worth walking again); then nothing is held. Each is written
  // only where its walk then proves a part of it or goes far enough into
  // it.
  std::vector<CutFile> takeCutFiles();

 private:
  struct Open {
    uint64_t start;  // in the joined ranges
    Format family;   // a copy, as above
    uint64_t nextFound = UINT64_MAX;  // where the first file found after it begins
  };
  JoinedRanges geometry() const { return JoinedRanges(ranges_); }
  // A file found in the joined ranges, as it lies on the device.
  FoundFile placedOnDevice(const FoundFile& joined) const;
  // Ends the open files that begin before `at` (joined) where they have no end yet.
  void endOpenFilesAt(uint64_t at);
  void forgetRanges();

  std::string source_;
  std::vector<Range> ranges_;
  std::vector<Open> files_;
};

}  // namespace mennick
