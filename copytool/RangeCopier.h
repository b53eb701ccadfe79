#pragma once

#include <cstdint>

namespace ombrin {

class SourceWindow;
class OutputFile;

// Copies length bytes of the source from offset into the output, chunk by
// chunk as the read-ahead window serves them, printing "#,5,WRITTEN,OFFSET"
// per chunk. A stretch of sectors that cannot be read is left as zeros in the
// output and said with "#,7,LENGTH,OFFSET" (a long one once per window's
// worth, so that the driver sees it move), and the copy goes on after it: on
// a failing disk the rest of a file is worth having. The range ends early
// with "#,6" where the source ends, with "!,4" where the source is no longer
// there (the device removed), or right after the "#,5" line with -1 when a
// write fails.
void copyRange(SourceWindow& source, OutputFile& output, std::int64_t offset, std::int64_t length);

}  // namespace ombrin
