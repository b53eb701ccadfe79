#include "framework/Thread.h"

#include <QDialog>
#include <QThread>
#include <QTimer>
#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#include <chrono>
#include <thread>

#include "framework/UnhandledException.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace fw {

namespace ctx = boost::context;

// The body's stack and its scheduling. Shared, so that a turn in progress
// keeps it while the body deletes its Thread.
struct Thread::Fiber : std::enable_shared_from_this<Thread::Fiber> {
  explicit Fiber(Thread* thread) : owner(thread) {}

  static void takeTurn(std::shared_ptr<Fiber> self);
  ctx::fiber enter(ctx::fiber&& from);
  void scheduleTurn(int delayMilliseconds);
  void suspend();
  // Asks the body to end. A suspended body unwinds now; true when the body is
  // on the call chain instead and unwinds when control gets back to it.
  bool requestEnd();
  // Whether the code running now is the body's own, not a handler inside a
  // modal loop the body opened.
  bool bodyIsInnermost() const { return QThread::currentThread()->loopLevel() <= loopLevelAtTurn; }

  Thread* owner;      // nullptr once the Thread object is gone
  ctx::fiber stack;   // the suspended body
  ctx::fiber caller;  // whoever resumed the body, while it runs
  ThreadState state = ThreadState::NotRunning;
  bool onStack = false;
  bool killRequested = false;
  int loopLevelAtTurn = 0;
  const void* stackBottom = nullptr;  // the body's stack, and the caller's while the body runs
  std::size_t stackSize = 0;
  const void* callerBottom = nullptr;
  std::size_t callerSize = 0;
  std::vector<QPointer<QDialog>> modals;  // modal dialogs open in the body
  std::uint64_t turnToken = 0;            // only the newest scheduled turn resumes
  QObject turnContext;                    // pending turns die with the fiber
};

namespace {

// Bodies open modal dialogs and paint; the pages are committed only as used.
constexpr std::size_t kStackSize = 8 * 1024 * 1024;

// AddressSanitizer keeps track of the stack it runs on: every switch between
// a body's stack and its caller's is announced to it. Nothing otherwise.
#if defined(__SANITIZE_ADDRESS__)
void startSwitch(void** fakeStack, const void* bottom, std::size_t size) {
  __sanitizer_start_switch_fiber(fakeStack, bottom, size);
}
void finishSwitch(void* fakeStack, const void** bottom, std::size_t* size) {
  __sanitizer_finish_switch_fiber(fakeStack, bottom, size);
}
#else
void startSwitch(void**, const void*, std::size_t) {}
void finishSwitch(void*, const void**, std::size_t*) {}
#endif

}  // namespace

// The body's stack, noting where it lies for the sanitizer.
struct Thread::FiberStack {
  ctx::stack_context allocate() {
    ctx::stack_context stack = pages.allocate();
    fiber->stackBottom = static_cast<const char*>(stack.sp) - stack.size;
    fiber->stackSize = stack.size;
    return stack;
  }
  void deallocate(ctx::stack_context& stack) noexcept { pages.deallocate(stack); }

  ctx::protected_fixedsize_stack pages{kStackSize};
  Fiber* fiber;
};

Thread::Fiber* Thread::current_ = nullptr;

Thread::Thread() : fiber_(std::make_shared<Fiber>(this)) {}

Thread::~Thread() {
  fiber_->requestEnd();
  fiber_->owner = nullptr;
}

void Thread::OnRun(std::function<void()> handler) { runHandler_ = std::move(handler); }

void Thread::Event_Run() {
  // The body runs a copy: it may delete this Thread, and the handler with it.
  if (const auto body = runHandler_) body();
}

ThreadState Thread::State() const { return fiber_->state; }

// The fiber whose body runs now. A handler that runs inside a modal loop the
// body opened runs on the body's stack, but is no part of the body: were it
// to suspend the body, the modal loop's dispatch would be left half done
// while the event loop goes on, which the event loop does not survive. Such
// a handler waits and sleeps as on the plain event loop.
Thread::Fiber* Thread::runningBody() {
  return current_ && current_->bodyIsInnermost() ? current_ : nullptr;
}

Thread* Thread::Current() {
  Fiber* fiber = runningBody();
  return fiber ? fiber->owner : nullptr;
}

void Thread::Run() {
  Fiber& fiber = *fiber_;
  if (fiber.state != ThreadState::NotRunning) return;
  fiber.killRequested = false;
  fiber.stack = ctx::fiber(std::allocator_arg, FiberStack{.fiber = &fiber},
                           [&fiber](ctx::fiber&& from) { return fiber.enter(std::move(from)); });
  fiber.state = ThreadState::Running;
  fiber.scheduleTurn(0);
}

void Thread::Kill() {
  Fiber& fiber = *fiber_;
  if (fiber.requestEnd() && current_ == &fiber && fiber.bodyIsInnermost()) throw Unwind{};
}

bool Thread::Fiber::requestEnd() {
  if (state == ThreadState::NotRunning) return false;
  killRequested = true;
  if (!onStack) {
    ++turnToken;                   // no pending turn may resume the body any more
    takeTurn(shared_from_this());  // it throws Unwind where it yielded and ends
    return false;
  }
  for (const QPointer<QDialog>& modal : modals) {
    if (modal) modal->done(QDialog::Rejected);
  }
  return true;
}

ctx::fiber Thread::Fiber::enter(ctx::fiber&& from) {
  finishSwitch(nullptr, &callerBottom, &callerSize);
  caller = std::move(from);
  if (!killRequested && owner) {
    try {
      owner->Event_Run();
    } catch (const Unwind&) {
    } catch (const ctx::detail::forced_unwind&) {
      throw;  // the fiber itself is being destroyed
    } catch (...) {
      HandleUnhandledException(std::current_exception());
    }
  }
  state = ThreadState::NotRunning;
  killRequested = false;
  startSwitch(nullptr, callerBottom, callerSize);  // this stack ends
  return std::move(caller);
}

void Thread::Fiber::scheduleTurn(int delayMilliseconds) {
  const std::uint64_t token = ++turnToken;
  QTimer::singleShot(delayMilliseconds, &turnContext, [fiber = weak_from_this(), token] {
    if (auto alive = fiber.lock(); alive && token == alive->turnToken) takeTurn(std::move(alive));
  });
}

// `self` keeps the fiber while its body runs, even when the body deletes the
// Thread that owned it.
void Thread::Fiber::takeTurn(std::shared_ptr<Fiber> self) {
  if (self->onStack || !self->stack) return;
  Fiber* previous = current_;
  current_ = self.get();
  self->onStack = true;
  self->loopLevelAtTurn = QThread::currentThread()->loopLevel();
  void* fakeStack = nullptr;
  startSwitch(&fakeStack, self->stackBottom, self->stackSize);
  self->stack = std::move(self->stack).resume();
  finishSwitch(fakeStack, nullptr, nullptr);
  self->onStack = false;
  current_ = previous;
}

void Thread::Fiber::suspend() {
  if (killRequested) throw Unwind{};
  void* fakeStack = nullptr;
  startSwitch(&fakeStack, callerBottom, callerSize);
  caller = std::move(caller).resume();
  finishSwitch(fakeStack, &callerBottom, &callerSize);
  if (killRequested) throw Unwind{};
}

void Thread::Yield() {
  Fiber* fiber = runningBody();
  if (!fiber) return;
  fiber->scheduleTurn(0);
  fiber->suspend();
}

void Thread::Sleep(int milliseconds) {
  Fiber* fiber = runningBody();
  if (!fiber) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return;
  }
  fiber->state = ThreadState::Sleeping;
  fiber->scheduleTurn(milliseconds);
  fiber->suspend();
  fiber->state = ThreadState::Running;
}

int Thread::RunModal(QDialog& dialog) {
  Fiber* fiber = current_;
  if (!fiber) return dialog.exec();
  if (fiber->killRequested && fiber->bodyIsInnermost()) throw Unwind{};
  fiber->modals.emplace_back(&dialog);
  const int result = dialog.exec();
  std::erase_if(fiber->modals,
                [&dialog](const QPointer<QDialog>& modal) { return !modal || modal == &dialog; });
  if (fiber->killRequested && fiber->bodyIsInnermost()) throw Unwind{};
  return result;
}

void Thread::Wait() {
  Fiber& fiber = *fiber_;
  if (runningBody() != &fiber) return;
  fiber.state = ThreadState::Waiting;
  fiber.suspend();
  fiber.state = ThreadState::Running;
}

void Thread::Wake() {
  if (fiber_->state == ThreadState::Waiting) fiber_->scheduleTurn(0);
}

}  // namespace fw
