#include "RangeCopier.h"

#include "OutputFile.h"
#include "ProtocolOutput.h"
#include "SourceWindow.h"

#include <algorithm>

namespace ombrin {

void copyRange(SourceWindow& source, OutputFile& output, std::int64_t offset, std::int64_t length) {
  std::int64_t remaining = length;
  bool inUnreadableStretch = false;
  while (remaining > 0) {
    const SourceWindow::Bytes bytes = source.bytesAt(offset, remaining);
    if (bytes.length <= 0 && source.isGone()) return out::sourceGone();
    if (bytes.length <= 0) {
      const bool unreadable = source.isUnreadable(offset);
      if (!inUnreadableStretch || !unreadable) out::prompt(kUnreadable);
      if (!unreadable) return;
      inUnreadableStretch = true;
      const std::int64_t count = std::min(source.blockEnd(offset) - offset, remaining);
      if (!output.skip(count)) {
        out::chunkWritten(-1, offset);
        return;
      }
      remaining -= count;
      offset += count;
      continue;
    }
    inUnreadableStretch = false;
    const std::int64_t count = std::min(bytes.length, remaining);
    if (!output.writeFully(bytes.data, count)) {
      out::chunkWritten(-1, offset);
      return;
    }
    out::chunkWritten(count, offset);
    remaining -= count;
    offset += count;
  }
}

}  // namespace ombrin
