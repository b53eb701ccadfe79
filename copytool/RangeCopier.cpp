#include "RangeCopier.h"

#include "OutputFile.h"
#include "ProtocolOutput.h"
#include "SourceWindow.h"

#include <algorithm>

namespace ombrin {

namespace {

// The unreadable bytes skipped since the last readable one, said when the
// stretch ends or has grown by a window's worth.
class UnreadableStretch {
 public:
  void add(std::int64_t offset, std::int64_t length) {
    if (length_ == 0) start_ = offset;
    length_ += length;
    if (length_ >= SourceWindow::kMaxBufferSize) say();
  }
  void say() {
    if (length_ > 0) out::stretchUnreadable(length_, start_);
    length_ = 0;
  }

 private:
  std::int64_t start_ = 0;
  std::int64_t length_ = 0;
};

}  // namespace

void copyRange(SourceWindow& source, OutputFile& output, std::int64_t offset, std::int64_t length) {
  std::int64_t remaining = length;
  UnreadableStretch stretch;
  while (remaining > 0) {
    const SourceWindow::Bytes bytes = source.bytesAt(offset, remaining);
    if (bytes.length <= 0) {
      stretch.say();
      if (source.isGone()) return out::sourceGone();
      out::prompt(kRangeEnded);
      return;
    }
    const std::int64_t count = std::min(bytes.length, remaining);
    if (bytes.unreadable) {
      if (!output.skip(count)) {
        stretch.say();
        out::chunkWritten(-1, offset);
        return;
      }
      stretch.add(offset, count);
    } else {
      stretch.say();
      if (!output.writeFully(bytes.data, count)) {
        out::chunkWritten(-1, offset);
        return;
      }
      out::chunkWritten(count, offset);
    }
    remaining -= count;
    offset += count;
  }
  stretch.say();
}

}  // namespace ombrin
