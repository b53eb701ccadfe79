// Work that may wait long (an answer read from a device another run keeps
// busy), done on a thread of its own. Inside a cooperative thread, that thread
// waits for it while the event loop and the other threads go on; elsewhere
// the caller waits.
//
// The work owns everything it uses and gives its result through what it
// owns: a cooperative thread may be stopped while it waits, and the work then
// ends on its own, its result unread. It must not throw.
#pragma once

#include <functional>

namespace fw {

void WaitOffThread(std::function<void()> work);

}  // namespace fw
