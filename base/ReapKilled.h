// Reaping a child that has just been sent SIGKILL.
#pragma once

#include <sys/types.h>

namespace tovrin {

// Waits a second at the most for the killed child to end and reaps it; true
// when it did (its wait status in `status`, when given). Even a killed
// process cannot end while it waits on a file system that does not answer
// (a FUSE driver stuck on a failing disk holds its reader's read, and its
// close on the way out): such a child is reaped by a thread of its own
// whenever it ends, so that no caller hangs on it.
bool ReapKilled(pid_t child, int* status = nullptr);

}  // namespace tovrin
