#pragma once

#include <cstdint>

namespace ombrin {

class SourceWindow;
class OutputFile;

// Copies length bytes of the source from offset into the output, chunk by
// chunk as the read-ahead window serves them, printing "#,5,WRITTEN,OFFSET"
// per chunk. The range ends early with "#,6" where the source has no byte to
// give, or right after the "#,5" line with -1 when a write fails.
void copyRange(SourceWindow& source, OutputFile& output, std::int64_t offset, std::int64_t length);

}  // namespace ombrin
