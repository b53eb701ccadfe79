#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace platform {

// Answers kept by key while at least one burst of queries lives (a caller's
// scope that asks the same questions many times), and forgotten when the
// last burst ends, so that the next burst sees the system as it is then.
// Safe to use from several threads.
template <typename Answer>
class BurstAnswers {
 public:
  void beginBurst() {
    const std::lock_guard lock(mutex_);
    ++bursts_;
  }
  void endBurst() {
    const std::lock_guard lock(mutex_);
    if (--bursts_ == 0) answers_.clear();
  }
  // The answer kept for the key, if a burst lives and one was kept.
  std::optional<Answer> find(const std::string& key) const {
    const std::lock_guard lock(mutex_);
    const auto found = answers_.find(key);
    if (found == answers_.end()) return std::nullopt;
    return found->second;
  }
  // Keeps the answer while a burst lives; where one was kept for the key
  // meanwhile, that first one stands. Gives the answer that stands.
  Answer keep(const std::string& key, Answer answer) {
    const std::lock_guard lock(mutex_);
    if (bursts_ == 0) return answer;
    return answers_.emplace(key, std::move(answer)).first->second;
  }

 private:
  mutable std::mutex mutex_;
  int bursts_ = 0;
  std::map<std::string, Answer> answers_;
};

}  // namespace platform
