#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <utility>

// Values made once for each key and given again at later calls: for what is
// drawn at every paint from inputs that seldom change (an icon's bytes, a
// picture's pixels). At most `limit` are kept; making one more forgets them
// all. Safe to use from several threads (two may make the same value at once;
// the first one kept stays).
template <typename Key, typename Value>
class MadeOnce {
 public:
  explicit MadeOnce(size_t limit) : limit_(limit) {}

  template <typename Make>
  Value get(const Key& key, Make&& make) {
    {
      const std::lock_guard lock(mutex_);
      if (const auto found = kept_.find(key); found != kept_.end()) return found->second;
    }
    Value made = std::forward<Make>(make)();
    const std::lock_guard lock(mutex_);
    if (kept_.size() >= limit_) kept_.clear();
    return kept_.emplace(key, std::move(made)).first->second;
  }

 private:
  const size_t limit_;
  std::mutex mutex_;
  std::map<Key, Value> kept_;
};
