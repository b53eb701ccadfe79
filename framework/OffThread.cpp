#include "framework/OffThread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

#include "base/ScopeGuard.h"
#include "framework/Thread.h"

namespace fw {

namespace {

struct Waiting {
  std::atomic<bool> done{false};
  bool waiterGone = false;  // read and written on the event loop's thread only
};

}  // namespace

void WaitOffThread(std::function<void()> work) {
  Thread* const thread = Thread::Current();
  QCoreApplication* const application = QCoreApplication::instance();
  if (!thread || !application) {
    work();
    return;
  }
  const auto waiting = std::make_shared<Waiting>();
  // The work's end wakes the waiting thread through the event loop, unless
  // it has stopped waiting by then (it was stopped, or saw the end itself).
  const tovrin::ScopeGuard gone([&waiting] { waiting->waiterGone = true; });
  const auto wake = [waiting, thread] {
    if (!waiting->waiterGone) thread->Wake();
  };
  try {
    std::thread([work, waiting, application, wake] {
      work();
      waiting->done = true;
      QMetaObject::invokeMethod(application, wake, Qt::QueuedConnection);
    }).detach();
  } catch (const std::system_error&) {
    work();
    return;
  }
  while (!waiting->done) thread->Wait();
}

}  // namespace fw
