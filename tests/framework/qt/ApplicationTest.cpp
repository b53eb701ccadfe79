#include "framework/Application.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <stdexcept>

#include "TestApplication.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// An exception out of an event handler (a click, a queued call) reaches the
// hook and the event loop goes on delivering events.
TEST(Application, ExceptionInAnEventHandlerIsDroppedAndTheLoopGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  // The exceptions cross Qt's own frames, which free nothing on the way: what
  // Qt allocated there is left behind by design of this test.
  __lsan::ScopedDisabler qtFrames;
#endif
  auto& application = TestApplication::instance();
  const int before = application.unhandled;
  QPushButton button;
  QObject::connect(&button, &QPushButton::clicked,
                   [] { throw std::runtime_error("handler failed"); });
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(application.unhandled, before + 1);

  QTimer::singleShot(0, [] { throw 42; });  // not even a std::exception
  bool later = false;
  QTimer::singleShot(1, [&] { later = true; });
  ASSERT_TRUE(runEventsUntil([&] { return later; }));
  EXPECT_EQ(application.unhandled, before + 2);
}
