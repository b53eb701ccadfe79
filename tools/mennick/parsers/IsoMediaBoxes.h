// The boxes inside an ISO media file's movie box ("moov"), movie fragment
// box ("moof") and a picture's meta box, walked down to the sample tables.
// A box is as long as this walk proves: the children of each container
// (the tracks, their media, media information and sample tables) fill it
// exactly; a header box has the size its version gives; a table holds the
// entries its count names and hardly more; and every other box has a type
// of printable letters and at most a few MiB that nothing checks. A movie
// box also holds its header among its first children, a track its header
// and media.
#pragma once

#include <cstdint>
#include <string_view>

namespace mennick {

class Source;

// Whether the top-level box of `type` at `at` on `source` (`size` bytes,
// `header` of them its own header) holds children as its kind requires, as
// far as the source is read up to `readableEnd` (a box cut there may go on
// elsewhere); true for the kinds whose children are not walked (the media
// data).
bool BoxHoldsItsChildren(Source& source, uint64_t at, std::string_view type, uint64_t size,
                         size_t header, uint64_t readableEnd);

}  // namespace mennick
