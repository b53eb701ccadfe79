#include "base/UnreadableMap.h"

#include <algorithm>
#include <iterator>

namespace tovrin {

UnreadableMap::UnreadableMap(uint64_t blockSize, std::function<void(uint64_t)> onNewBlock)
    : blockSize_(std::max<uint64_t>(blockSize, 1)), onNewBlock_(std::move(onNewBlock)) {}

void UnreadableMap::add(const ByteStretch& stretch) {
  if (stretch.length == 0) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  countNewBlocks(stretch);
  uint64_t start = stretch.start, end = stretch.end();
  auto next = ends_.upper_bound(start);
  if (next != ends_.begin() && std::prev(next)->second >= start) {
    --next;
    start = next->first;
    end = std::max(end, next->second);
    next = ends_.erase(next);
  }
  for (; next != ends_.end() && next->first <= end; next = ends_.erase(next))
    end = std::max(end, next->second);
  ends_.emplace(start, end);
  any_.store(true, std::memory_order_release);
}

void UnreadableMap::countNewBlocks(const ByteStretch& stretch) {
  for (uint64_t block = stretch.start / blockSize_; block <= (stretch.end() - 1) / blockSize_;
       ++block) {
    if (firstInLocked(block * blockSize_, (block + 1) * blockSize_).length) continue;
    ++badBlocks_;
    if (onNewBlock_) onNewBlock_(badBlocks_);
  }
}

ByteStretch UnreadableMap::firstIn(uint64_t from, uint64_t to) const {
  if (empty() || from >= to) return {};
  const std::lock_guard<std::mutex> lock(mutex_);
  return firstInLocked(from, to);
}

ByteStretch UnreadableMap::firstInLocked(uint64_t from, uint64_t to) const {
  auto next = ends_.upper_bound(from);
  if (next != ends_.begin() && std::prev(next)->second > from)
    return {from, std::min(std::prev(next)->second, to) - from};
  if (next != ends_.end() && next->first < to)
    return {next->first, std::min(next->second, to) - next->first};
  return {};
}

uint64_t UnreadableMap::badBlocks() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return badBlocks_;
}

}  // namespace tovrin
