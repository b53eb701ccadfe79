// Cooperative threads on the GUI thread.
//
// A Thread's body runs as a fiber on the event-loop thread. It runs until it
// yields (Yield, Sleep, or a wait such as a synchronous shell command), and the
// event loop then gives the other threads, timers and events their turns. Only
// one body runs at any moment, so threads may share data without locks and may
// call widgets directly.
//
// Every resumption is its own zero-time posted event, so a modal dialog opened
// inside one thread (a nested event loop) still delivers the other threads'
// turns.
#pragma once

#include <QObject>
#include <boost/context/fiber.hpp>
#include <cstdint>
#include <functional>

namespace fw {

// The framework's numbering: every value below NotRunning is an active thread.
enum class ThreadState { Running = 0, Waiting = 1, Sleeping = 3, NotRunning = 4 };

class Thread {
 public:
  Thread();
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // The body: Event_Run, which by default calls the handler set here.
  void OnRun(std::function<void()> handler);

  // Starts the body at the event loop's next turn. Nothing when already active.
  void Run();
  // Stops the body: its stack unwinds from the point where it yielded, running
  // destructors. Called from the body itself, the body unwinds at once. A body
  // that is waiting further down the current call chain (it opened the modal
  // loop we are running in) unwinds at its next yield instead.
  void Kill();

  ThreadState State() const { return state_; }
  int Priority() const { return priority_; }
  void SetPriority(int priority) { priority_ = priority; }

  // The thread whose body is running now, or nullptr on the plain event loop.
  static Thread* Current();
  // Gives the other threads and the event loop a turn; nothing outside a thread.
  static void Yield();
  // The current thread sleeps for that long while everything else runs;
  // outside a thread the caller is blocked instead.
  static void Sleep(int milliseconds);

  // Waiting for an outside event (a process ending, a time-out): the current
  // thread suspends in state Waiting until Wake is called on it.
  void Wait();
  void Wake();

 protected:
  virtual void Event_Run();

 private:
  struct Unwind {};

  void scheduleTurn(int delayMilliseconds);
  void takeTurn();
  void suspend();
  boost::context::fiber entry(boost::context::fiber&& caller);

  std::function<void()> runHandler_;
  boost::context::fiber fiber_;   // the suspended body
  boost::context::fiber caller_;  // whoever resumed the body, while it runs
  ThreadState state_ = ThreadState::NotRunning;
  int priority_ = 5;
  bool onStack_ = false;
  bool killRequested_ = false;
  std::uint64_t turnToken_ = 0;  // only the newest scheduled turn resumes
  QObject turnContext_;          // pending turns die with the thread
};

}  // namespace fw
