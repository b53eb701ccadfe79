// ext2 and ext3 keep a file's block numbers past its first twelve in
// indirect blocks, and put each where the file's data has come to when it
// is needed: after the first 12 blocks, then one before every further run of
// n blocks (n = block size / 4: 256 for blocks of 1 KiB, 1024 for 4 KiB),
// with a doubly indirect block before the second such run and a triply
// indirect one after n * n blocks more. A file written in one go on a
// volume with room lies in order with those blocks among its data. A walk
// that breaks at such a place is tried again with them left out, where the
// blocks there are what such blocks hold: 32-bit block numbers, ascending,
// then zeros (or zeros alone: ext3 clears them when it deletes a file).
#pragma once

#include "DeviceViews.h"
#include "Source.h"

#include <cstdint>
#include <vector>

namespace mennick {

// The pieces of the file at `start` (at most `maxLength` bytes) with the
// indirect blocks of the first block size that fits left out, in order, the
// last running to `start + maxLength`; empty where no block size puts an
// indirect block at its first place.
std::vector<Range> PiecesPastIndirectBlocks(Source& source, uint64_t start, uint64_t maxLength);

}  // namespace mennick
