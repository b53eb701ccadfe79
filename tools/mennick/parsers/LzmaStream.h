// The whole-stream decoders of liblzma (XZ streams, LZIP members): a file of
// such streams, one after another, each decoded to its checked end.
#pragma once

#include "Parser.h"

#include <cstddef>
#include <cstdint>
#include <lzma.h>
#include <string_view>

namespace mennick {

// lzma_stream_decoder or lzma_lzip_decoder: the same call for either kind.
using LzmaDecoderStart = lzma_ret (*)(lzma_stream* stream, uint64_t memoryLimit, uint32_t flags);

// The file of streams that follow one another directly, each opening with
// `magic` and at least `smallestStream` bytes long, decoded (into nothing)
// by the decoder `start` makes; it ends after the last stream that ended
// whole, its checks passed.
Found WalkLzmaStreams(Source& source, uint64_t start, uint64_t maxLength, std::string_view format,
                      std::string_view magic, size_t smallestStream, LzmaDecoderStart decoder);

}  // namespace mennick
