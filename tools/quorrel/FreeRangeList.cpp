/*
 * Appends ascending ranges to a vector and extends the last one when a range starts exactly at its
 * end. An earlier start throws, and zero lengths are ignored.
 */
#include "FreeRangeList.h"

#include <stdexcept>

namespace quorrel {

void FreeRangeList::add(std::uint64_t start, std::uint64_t length)
{
    if (length == 0)
        return;
    if (!ranges_.empty()) {
        ByteRange& last = ranges_.back();
        if (start < last.start + last.length)
            throw std::logic_error("free ranges added out of order");
        if (start == last.start + last.length) {
            last.length += length;
            return;
        }
    }
    ranges_.push_back({start, length});
}

} // namespace quorrel
