#pragma once
#include "Bytes.h"
#include "Device.h"
#include "FreeRanges.h"

namespace quorrel {

// The 512 bytes at offset 1024 of a volume: an HFS+ or HFSX volume header, or the master
// directory block of an HFS volume, which may wrap an HFS+ volume.
constexpr std::uint64_t kHfsHeaderOffset = 1024;
constexpr std::size_t kHfsHeaderSize = 512;

bool looksLikeHfs(ByteSpan header);

// Free allocation blocks (clear bits of the allocation file) of the HFS+ volume, plain or
// inside an HFS wrapper, whose header is `header`.
VolumeMap readHfsMap(Device& device, ByteSpan header);

}  // namespace quorrel
