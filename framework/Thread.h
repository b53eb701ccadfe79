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
//
// Stopping a body (Kill, or deleting its Thread) unwinds its stack, so its
// destructors and scope guards run. The body's stack is kept apart from the
// Thread object, so a body may delete its own Thread, directly or from a
// handler inside a modal window it opened.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QDialog;

namespace fw {

// The framework's numbering: every value below NotRunning is an active thread.
enum class ThreadState { Running = 0, Waiting = 1, Sleeping = 3, NotRunning = 4 };

class Thread {
 public:
  Thread();
  // A body on the call chain (the thread deletes itself, or a handler inside
  // its modal window does) ends as Kill describes; any other body unwinds now.
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // The body: Event_Run, which by default calls the handler set here.
  void OnRun(std::function<void()> handler);

  // Starts the body at the event loop's next turn. Nothing when already active.
  void Run();
  // Stops the body: its stack unwinds from the point where it yielded, running
  // destructors. Called from the body itself, the body unwinds at once. Called
  // while the body has a modal window open (from a handler inside that window,
  // or from another thread), the window closes and the body unwinds as soon as
  // RunModal returns to it; other code of the body does not run any more.
  void Kill();

  ThreadState State() const;
  int Priority() const { return priority_; }
  void SetPriority(int priority) { priority_ = priority; }

  // The thread whose body is running now, or nullptr on the plain event loop
  // (and in a body whose Thread was deleted, which unwinds at its next yield).
  // A handler running inside a modal dialog that a body opened is on the
  // plain event loop too: it never suspends the body.
  static Thread* Current();
  // Gives the other threads and the event loop a turn; nothing outside a thread.
  static void Yield();
  // The current thread sleeps for that long while everything else runs;
  // outside a thread the caller is blocked instead.
  static void Sleep(int milliseconds);
  // Shows a dialog modally and returns its result. Inside a body, stopping the
  // thread closes the dialog and the body unwinds right here.
  static int RunModal(QDialog& dialog);

  // Waiting for an outside event (a process ending, a time-out): the current
  // thread suspends in state Waiting until Wake is called on it.
  void Wait();
  void Wake();

 protected:
  virtual void Event_Run();

 private:
  struct Fiber;
  struct FiberStack;
  struct Unwind {};

  static Fiber* current_;  // the fiber whose body runs now
  // current_, unless what runs is a handler inside a modal loop the body opened.
  static Fiber* runningBody();

  std::function<void()> runHandler_;
  int priority_ = 5;
  std::shared_ptr<Fiber> fiber_;
};

}  // namespace fw
