// Waiting in tests that need the event loop.
#pragma once

#include <functional>

// Runs the event loop until `done` holds; false when it never did (the limit
// only keeps a broken build from hanging, it is no timing).
bool runEventsUntil(const std::function<bool()>& done, int limitMs = 30000);

// Whether the process runs; one that has ended counts as gone, reaped or not.
bool processAlive(int pid);
