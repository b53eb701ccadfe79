/*
 * Turns SIGINT, SIGTERM and SIGHUP into calls of `stop` on the Qt event loop, through a pipe whose
 * read end is watched by a socket notifier owned by `owner`.
 */
#include "framework/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cstdio>

namespace fw {

namespace {

int signalPipe[2] = {-1, -1};

void noteSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(signalPipe[1], &byte, 1);
}

}  // namespace

void OnStopSignals(QObject& owner, std::function<void()> stop) {
  // The pipe is non-blocking, so neither the handler's write nor the drain loop can block;
  // close-on-exec keeps the pipe out of started programs.
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("cannot hear the signals that end the program");
    return;
  }
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &owner);
  QObject::connect(notifier, &QSocketNotifier::activated, &owner, [stop = std::move(stop)] {
    char bytes[16];
    while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    stop();
  });
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace fw
