// An object that calls out (a handler, an action) may be deleted by the code
// it called. It holds a Liveness, takes a Witness before calling out and asks
// the witness afterwards whether it may still touch its members.
#pragma once

#include <memory>
#include <utility>

namespace fw {

class Liveness {
 public:
  class Witness {
   public:
    bool Alive() const { return *flag_; }

   private:
    friend class Liveness;
    explicit Witness(std::shared_ptr<const bool> flag) : flag_(std::move(flag)) {}
    std::shared_ptr<const bool> flag_;
  };

  Liveness() = default;
  ~Liveness() { *flag_ = false; }
  Liveness(const Liveness&) = delete;
  Liveness& operator=(const Liveness&) = delete;

  Witness Watch() const { return Witness(flag_); }

 private:
  std::shared_ptr<bool> flag_ = std::make_shared<bool>(true);
};

// Calls a handler through a copy: the handler may delete the object that
// holds it, and the original with it, while it runs.
template <typename Handler, typename... Args>
void CallHandler(const Handler& handler, Args&&... args) {
  if (!handler) return;
  const Handler copy = handler;
  copy(std::forward<Args>(args)...);
}

}  // namespace fw
