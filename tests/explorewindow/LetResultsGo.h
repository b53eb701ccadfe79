// The end of a test that opened an explore window: the window is closed and
// the results the test left unsaved are let go, as the user can at the
// question.
#pragma once

#include <QPointer>

#include "explore/PellmarWindow.h"
#include "framework/DialogSeam.h"

// Closes `window` (where it is still open) and waits until it has gone.
void CloseLettingResultsGo(QPointer<explore::PellmarWindow>& window, fw::DialogSeam& seam);
