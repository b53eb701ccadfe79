// Runs an action when the scope is left, however it is left: its end, a
// return, an exception, or a cooperative thread's body unwinding when it is
// killed.
#pragma once

#include <utility>

namespace tovrin {

template <typename Action>
class ScopeGuard {
 public:
  explicit ScopeGuard(Action action) : action_(std::move(action)) {}
  ~ScopeGuard() { action_(); }
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

 private:
  Action action_;
};

}  // namespace tovrin
