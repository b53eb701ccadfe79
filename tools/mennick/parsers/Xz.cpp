// XZ: the compressed stream has no length of its own, so each stream is
// decoded (into nothing) to its end, where liblzma checks the blocks'
// checks, the index and the footer that repeats the index's size. Streams
// that follow one another directly make one file. Checked: every stream,
// decoded, by its checks.
#include "LzmaStream.h"
#include "ParserList.h"

namespace mennick {

Found ParseXz(Source& source, uint64_t start, uint64_t maxLength) {
  static constexpr char kMagic[6] = {'\xFD', '7', 'z', 'X', 'Z', '\0'};
  constexpr size_t kStreamHeader = 12;
  return WalkLzmaStreams(source, start, maxLength, "XZ", {kMagic, sizeof kMagic}, kStreamHeader,
                         lzma_stream_decoder);
}

}  // namespace mennick
