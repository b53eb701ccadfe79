/*
 * Closes the explore window, answering its unsaved-results question with Don't Save, and waits
 * until it is gone.
 */
#include "tests/explorewindow/LetResultsGo.h"

#include "tests/support/EventLoop.h"

void CloseLettingResultsGo(QPointer<explore::PellmarWindow>& window, fw::DialogSeam& seam) {
  if (!window) return;
  seam.Queue(fw::DialogKind::Message, "Don't Save");
  window->Close();
  runEventsUntil([&window] { return window.isNull(); });
}
