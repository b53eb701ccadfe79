// LZIP: members one after another, each the "LZIP" magic, version 1 and the
// dictionary size, an LZMA stream and a trailer of the data's CRC-32, the
// data's size and the member's own size. A trailer could be looked for from
// the member's end, but a trailer-like run of bytes inside the compressed
// data would fool that; so each member is decoded (into nothing) to the LZMA
// stream's end mark, and liblzma then checks the CRC-32 and both sizes
// against what it decoded and read. Members that follow one another directly
// make one file; it ends after the last member that passes. Checked: every
// member, decoded, by its CRC-32 and sizes.
#include "LzmaStream.h"
#include "ParserList.h"

namespace mennick {

Found ParseLzip(Source& source, uint64_t start, uint64_t maxLength) {
  constexpr size_t kHeaderAndTrailer = 6 + 20;
  return WalkLzmaStreams(source, start, maxLength, "LZIP", {"LZIP\x01", 5}, kHeaderAndTrailer,
                         lzma_lzip_decoder);
}

}  // namespace mennick
