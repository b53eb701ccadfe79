#include "framework/Thread.h"

#include <QTimer>
#include <boost/context/protected_fixedsize_stack.hpp>
#include <chrono>
#include <thread>

#include "framework/UnhandledException.h"

namespace fw {

namespace ctx = boost::context;

namespace {
// Bodies open modal dialogs and paint; the pages are committed only as used.
constexpr std::size_t kStackSize = 8 * 1024 * 1024;
Thread* current = nullptr;
}  // namespace

Thread::Thread() = default;

Thread::~Thread() {
  if (!onStack_) Kill();
}

void Thread::OnRun(std::function<void()> handler) { runHandler_ = std::move(handler); }

void Thread::Event_Run() {
  if (runHandler_) runHandler_();
}

Thread* Thread::Current() { return current; }

void Thread::Run() {
  if (state_ != ThreadState::NotRunning) return;
  killRequested_ = false;
  fiber_ = ctx::fiber(std::allocator_arg, ctx::protected_fixedsize_stack(kStackSize),
                      [this](ctx::fiber&& caller) { return entry(std::move(caller)); });
  state_ = ThreadState::Running;
  scheduleTurn(0);
}

void Thread::Kill() {
  if (state_ == ThreadState::NotRunning) return;
  killRequested_ = true;
  if (current == this) throw Unwind{};
  if (onStack_) return;
  ++turnToken_;  // no pending turn may resume the body any more
  takeTurn();    // it throws Unwind where it yielded and ends
}

ctx::fiber Thread::entry(ctx::fiber&& caller) {
  caller_ = std::move(caller);
  if (!killRequested_) {
    try {
      Event_Run();
    } catch (const Unwind&) {
    } catch (const ctx::detail::forced_unwind&) {
      throw;  // the fiber itself is being destroyed
    } catch (...) {
      HandleUnhandledException(std::current_exception());
    }
  }
  state_ = ThreadState::NotRunning;
  killRequested_ = false;
  return std::move(caller_);
}

void Thread::scheduleTurn(int delayMilliseconds) {
  const std::uint64_t token = ++turnToken_;
  QTimer::singleShot(delayMilliseconds, &turnContext_, [this, token] {
    if (token == turnToken_) takeTurn();
  });
}

void Thread::takeTurn() {
  if (onStack_ || !fiber_) return;
  Thread* previous = current;
  current = this;
  onStack_ = true;
  fiber_ = std::move(fiber_).resume();
  onStack_ = false;
  current = previous;
}

void Thread::suspend() {
  caller_ = std::move(caller_).resume();
  if (killRequested_) throw Unwind{};
}

void Thread::Yield() {
  Thread* thread = current;
  if (!thread) return;
  thread->scheduleTurn(0);
  thread->suspend();
}

void Thread::Sleep(int milliseconds) {
  Thread* thread = current;
  if (!thread) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return;
  }
  thread->state_ = ThreadState::Sleeping;
  thread->scheduleTurn(milliseconds);
  thread->suspend();
  thread->state_ = ThreadState::Running;
}

void Thread::Wait() {
  if (current != this) return;
  state_ = ThreadState::Waiting;
  suspend();
  state_ = ThreadState::Running;
}

void Thread::Wake() {
  if (state_ == ThreadState::Waiting) scheduleTurn(0);
}

}  // namespace fw
