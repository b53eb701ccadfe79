// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP), heard on
// the event loop: a signal handler may do next to nothing, so it only writes
// a byte into a pipe, and the loop calls `stop` when that byte arrives, where
// the program may close its windows and end its work as a quit does.
#pragma once

#include <functional>

class QObject;

namespace fw {

// Calls `stop` on the event loop for each stop signal, while `owner` lives.
// Set up once in a program.
void OnStopSignals(QObject& owner, std::function<void()> stop);

}  // namespace fw
