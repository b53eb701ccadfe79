#include "framework/DialogTurn.h"

#include <QDialog>
#include <QEventLoop>

#include <algorithm>
#include <vector>

#include "framework/Thread.h"

namespace fw {

namespace {

// Who waits for the turn: a nested loop, or a cooperative thread.
struct Waiter {
  QEventLoop* loop = nullptr;
  Thread* thread = nullptr;
  bool woken = false;
};

bool held = false;
std::vector<Waiter*> waiters;

// Registered for as long as it waits, also when a thread unwinds meanwhile.
class Waiting {
 public:
  explicit Waiting(Waiter& waiter) : waiter_(waiter) { waiters.push_back(&waiter_); }
  ~Waiting() { std::erase(waiters, &waiter_); }

 private:
  Waiter& waiter_;
};

// False when the wait ended without the turn coming free (the loop was told to exit).
bool waitOnce() {
  Waiter waiter;
  const Waiting registered(waiter);
  if (Thread* thread = Thread::Current()) {
    waiter.thread = thread;
    thread->Wait();
    return true;
  }
  QEventLoop loop;
  waiter.loop = &loop;
  loop.exec();
  return waiter.woken;
}

}  // namespace

DialogTurn::DialogTurn() {
  while (held)
    if (!waitOnce()) return;
  held = taken_ = true;
}

DialogTurn::~DialogTurn() { release(); }

void DialogTurn::ReleaseWhenClosed(QDialog& box) {
  closing_ = QObject::connect(&box, &QDialog::finished, [this] { release(); });
}

void DialogTurn::release() {
  QObject::disconnect(closing_);
  if (!taken_) return;
  taken_ = false;
  held = false;
  // Every waiter looks again; the first to run takes the turn, the others wait on.
  for (Waiter* waiter : std::vector<Waiter*>(waiters)) {
    waiter->woken = true;
    if (waiter->loop) waiter->loop->quit();
    if (waiter->thread) waiter->thread->Wake();
  }
}

}  // namespace fw
