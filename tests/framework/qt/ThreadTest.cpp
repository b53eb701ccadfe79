#include "framework/Thread.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "TestApplication.h"
#include "framework/Shell.h"

using fw::Thread;
using fw::ThreadState;

namespace {

// Notes that a body is inside its slice, and fails when two are at once.
struct Slice {
  explicit Slice(int& inside) : inside_(inside) {
    EXPECT_EQ(++inside_, 1) << "two bodies ran at once";
  }
  ~Slice() { --inside_; }
  int& inside_;
};

}  // namespace

TEST(Thread, BodiesInterleaveAtYieldsAndNeverRunAtOnce) {
  std::string order;
  int inside = 0;
  Thread a, b;
  a.OnRun([&] {
    for (int i = 0; i < 4; ++i) {
      {
        Slice slice(inside);
        order += 'a';
      }
      Thread::Yield();
    }
  });
  b.OnRun([&] {
    for (int i = 0; i < 4; ++i) {
      {
        Slice slice(inside);
        order += 'b';
      }
      Thread::Yield();
    }
  });
  a.Run();
  b.Run();
  EXPECT_EQ(a.State(), ThreadState::Running);
  ASSERT_TRUE(runEventsUntil([&] {
    return a.State() == ThreadState::NotRunning && b.State() == ThreadState::NotRunning;
  }));
  EXPECT_EQ(order, "abababab");
}

TEST(Thread, YieldAndCurrentOutsideAThreadAreHarmless) {
  EXPECT_EQ(Thread::Current(), nullptr);
  Thread::Yield();
  Thread t;
  Thread* seen = nullptr;
  t.OnRun([&] { seen = Thread::Current(); });
  t.Run();
  ASSERT_TRUE(runEventsUntil([&] { return t.State() == ThreadState::NotRunning; }));
  EXPECT_EQ(seen, &t);
  EXPECT_EQ(Thread::Current(), nullptr);
}

TEST(Thread, KillUnwindsTheBodyAndTheThreadCanRunAgain) {
  int unwound = 0, started = 0;
  struct Guard {
    int& count;
    ~Guard() { ++count; }
  };
  Thread t;
  t.OnRun([&] {
    ++started;
    Guard guard{unwound};
    for (;;) Thread::Yield();
  });
  t.Run();
  ASSERT_TRUE(runEventsUntil([&] { return started == 1; }));
  t.Kill();
  EXPECT_EQ(t.State(), ThreadState::NotRunning);
  EXPECT_EQ(unwound, 1);

  t.SetPriority(10);
  t.Run();  // a restart, as the helpers that restart a thread do
  ASSERT_TRUE(runEventsUntil([&] { return started == 2; }));
  EXPECT_EQ(t.Priority(), 10);
  t.Kill();
  EXPECT_EQ(unwound, 2);
}

TEST(Thread, KillBeforeTheFirstTurnAndFromInsideTheBody) {
  int ran = 0;
  Thread never;
  never.OnRun([&] { ++ran; });
  never.Run();
  never.Kill();
  EXPECT_EQ(never.State(), ThreadState::NotRunning);

  bool afterKill = false;
  Thread self;
  self.OnRun([&] {
    self.Kill();
    afterKill = true;
  });
  self.Run();
  ASSERT_TRUE(runEventsUntil([&] { return self.State() == ThreadState::NotRunning; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, 0);
  EXPECT_FALSE(afterKill);
}

TEST(Thread, AnotherThreadCanKillAWaitingOne) {
  int unwound = 0;
  struct Guard {
    int& count;
    ~Guard() { ++count; }
  };
  Thread sleeper, killer;
  sleeper.OnRun([&] {
    Guard guard{unwound};
    Thread::Sleep(60000);
  });
  killer.OnRun([&] {
    while (sleeper.State() != ThreadState::Sleeping) Thread::Yield();
    sleeper.Kill();
  });
  sleeper.Run();
  killer.Run();
  ASSERT_TRUE(runEventsUntil([&] { return killer.State() == ThreadState::NotRunning; }));
  EXPECT_EQ(sleeper.State(), ThreadState::NotRunning);
  EXPECT_EQ(unwound, 1);
}

TEST(Thread, SleepingThreadLetsOthersRun) {
  int turns = 0;
  bool woke = false;
  Thread sleeper, worker;
  sleeper.OnRun([&] {
    Thread::Sleep(50);
    woke = true;
  });
  worker.OnRun([&] {
    while (!woke) {
      ++turns;
      Thread::Yield();
    }
  });
  sleeper.Run();
  worker.Run();
  ASSERT_TRUE(runEventsUntil([&] { return sleeper.State() == ThreadState::Sleeping; }));
  ASSERT_TRUE(runEventsUntil([&] { return worker.State() == ThreadState::NotRunning; }));
  EXPECT_TRUE(woke);
  EXPECT_GT(turns, 1);
}

TEST(Thread, ExceptionEscapingABodyIsDroppedAndTheProgramGoesOn) {
  auto& application = TestApplication::instance();
  const int before = application.unhandled;
  Thread t;
  t.OnRun([] {
    Thread::Yield();
    throw std::runtime_error("lost");
  });
  t.Run();
  ASSERT_TRUE(runEventsUntil([&] { return t.State() == ThreadState::NotRunning; }));
  EXPECT_EQ(application.unhandled, before + 1);
  t.Run();  // the thread object stays usable
  ASSERT_TRUE(runEventsUntil([&] { return application.unhandled == before + 2; }));
}

// A modal dialog opened in one thread runs a nested event loop; the other
// thread keeps its turns there, and it is that other thread that closes it.
TEST(Thread, ModalDialogInOneThreadLeavesOtherThreadsTheirTurns) {
  QDialog* open = nullptr;
  int turnsWhileOpen = 0;
  int result = -1;
  Thread modal, other;
  modal.OnRun([&] {
    QDialog dialog;
    QTimer safety;  // only when the other thread never gets a turn
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, &dialog, &QDialog::reject);
    safety.start(20000);
    open = &dialog;
    result = dialog.exec();
    open = nullptr;
  });
  other.OnRun([&] {
    while (!open) Thread::Yield();
    while (++turnsWhileOpen < 5) Thread::Yield();
    open->accept();
  });
  modal.Run();
  other.Run();
  ASSERT_TRUE(runEventsUntil([&] { return modal.State() == ThreadState::NotRunning; }));
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(turnsWhileOpen, 5);
}

// While one thread waits for a synchronous command, the other thread runs:
// here the command waits for a file that only the other thread creates.
TEST(Thread, SynchronousCommandInAThreadLetsOtherThreadsRun) {
  QTemporaryDir folder;
  const std::string flag = folder.filePath("flag").toStdString();
  fw::Shell shell;
  shell.SetTimeOut(20000);
  bool commandDone = false;
  int stateWhileWaiting = -1;
  Thread waiter, helper;
  waiter.OnRun([&] {
    shell.Execute("while [ ! -e '" + flag + "' ]; do sleep 0.01; done; echo seen");
    commandDone = true;
  });
  helper.OnRun([&] {
    for (int i = 0; i < 3; ++i) Thread::Yield();
    stateWhileWaiting = static_cast<int>(waiter.State());
    EXPECT_FALSE(commandDone);
    std::ofstream(flag) << "x";
  });
  waiter.Run();
  helper.Run();
  ASSERT_TRUE(runEventsUntil([&] { return commandDone; }));
  EXPECT_FALSE(shell.TimedOut());
  EXPECT_EQ(shell.Result(), "seen\r");
  EXPECT_EQ(stateWhileWaiting, static_cast<int>(ThreadState::Waiting));
}

TEST(Thread, KillingAThreadThatWaitsForACommandStopsTheCommand) {
  QTemporaryDir folder;
  const std::string pidFile = folder.filePath("pid").toStdString();
  Thread waiter;
  waiter.OnRun([&] {
    fw::Shell shell;
    shell.Execute("sleep 60 & echo $! > '" + pidFile + "'; wait");
  });
  waiter.Run();
  ASSERT_TRUE(runEventsUntil([&] {
    return waiter.State() == ThreadState::Waiting &&
           QFile::exists(QString::fromStdString(pidFile)) &&
           QFile(QString::fromStdString(pidFile)).size() > 0;
  }));
  waiter.Kill();
  EXPECT_EQ(waiter.State(), ThreadState::NotRunning);
  std::ifstream in(pidFile);
  int sleeper = 0;
  in >> sleeper;
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(runEventsUntil([&] { return !processAlive(sleeper); }))
      << "the command's child survived";
}

namespace {

// Counts the unwinding of a body's stack.
struct ScopeGuard {
  int& count;
  ~ScopeGuard() { ++count; }
};

}  // namespace

// A Stop button or a close box inside the body's own message box: the box
// closes, the body ends without running on, and nothing counts as unhandled.
TEST(Thread, KillFromAHandlerInsideTheBodysModalWindowEndsTheBodyThere) {
  auto& application = TestApplication::instance();
  const int before = application.unhandled;
  int unwound = 0;
  bool ranOn = false, dialogOpen = false;
  Thread t;
  t.OnRun([&] {
    ScopeGuard guard{unwound};
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
      dialogOpen = dialog.isVisible();
      t.Kill();
    });
    Thread::RunModal(dialog);
    ranOn = true;
  });
  t.Run();
  ASSERT_TRUE(runEventsUntil([&] { return t.State() == ThreadState::NotRunning; }));
  EXPECT_TRUE(dialogOpen);
  EXPECT_FALSE(ranOn);
  EXPECT_EQ(unwound, 1);
  EXPECT_EQ(application.unhandled, before);
}

// A handler inside the body's modal window that waits for a command or yields
// (the device watcher's tick does both) is no part of the body: the body is
// not suspended under the modal loop's dispatch, which the event loop would
// not survive, and the handler runs to its end.
TEST(Thread, AHandlerInsideTheBodysModalWindowNeverSuspendsTheBody) {
  bool handlerEnded = false, handlerSawThread = true;
  Thread t;
  t.OnRun([&] {
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
      handlerSawThread = Thread::Current() != nullptr;
      Thread::Yield();
      Thread::Sleep(1);
      fw::Shell shell;
      shell.Execute("echo done");
      handlerEnded = shell.Result() == "done\r";
      dialog.accept();
    });
    Thread::RunModal(dialog);
    Thread::Yield();  // the body itself still yields
  });
  t.Run();
  ASSERT_TRUE(runEventsUntil([&] { return t.State() == ThreadState::NotRunning; }));
  EXPECT_FALSE(handlerSawThread);
  EXPECT_TRUE(handlerEnded);
}

// The owner of a thread goes while the body runs: from a handler inside the
// body's modal window, from the body itself (which then unwinds at its next
// yield), and from a body that simply returns afterwards.
TEST(Thread, DeletingTheThreadWhileItsBodyRunsUnwindsTheBody) {
  enum class Where { HandlerInModalWindow, BodyThenYield, BodyThenReturn };
  for (const Where where :
       {Where::HandlerInModalWindow, Where::BodyThenYield, Where::BodyThenReturn}) {
    SCOPED_TRACE(static_cast<int>(where));
    auto& application = TestApplication::instance();
    const int before = application.unhandled;
    int unwound = 0;
    bool ranOn = false;
    auto owned = std::make_unique<Thread>();
    Thread* thread = owned.get();
    thread->OnRun([&] {
      ScopeGuard guard{unwound};
      if (where == Where::HandlerInModalWindow) {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&] { owned.reset(); });
        Thread::RunModal(dialog);
      } else {
        owned.reset();
        if (where == Where::BodyThenReturn) return;
        Thread::Yield();
      }
      ranOn = true;
    });
    thread->Run();
    ASSERT_TRUE(runEventsUntil([&] { return unwound == 1; }));
    EXPECT_EQ(owned, nullptr);
    EXPECT_FALSE(ranOn);
    EXPECT_EQ(application.unhandled, before);
    QCoreApplication::processEvents();
  }
}

// Another thread stops a body that waits in a modal window: the window closes
// and the body ends at once.
TEST(Thread, KillFromAnotherThreadClosesTheBodysModalWindow) {
  int unwound = 0;
  bool ranOn = false;
  QDialog* open = nullptr;
  Thread modal, killer;
  modal.OnRun([&] {
    ScopeGuard guard{unwound};
    QDialog dialog;
    open = &dialog;
    Thread::RunModal(dialog);
    ranOn = true;
  });
  killer.OnRun([&] {
    while (!open) Thread::Yield();
    modal.Kill();
  });
  modal.Run();
  killer.Run();
  ASSERT_TRUE(runEventsUntil([&] { return modal.State() == ThreadState::NotRunning; }));
  EXPECT_FALSE(ranOn);
  EXPECT_EQ(unwound, 1);
}
