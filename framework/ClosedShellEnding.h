// Ending what a closed shell still runs, without holding up the closer.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace fw {

// How long a closed shell's commands have after SIGTERM before they get SIGKILL.
constexpr std::chrono::milliseconds kCommandEndGrace{1000};

// Whether bash `shell` has children that have not ended (its commands).
bool RunsCommands(pid_t shell);

// The processes bash `shell` runs now: its children, theirs, and so on
// (ended ones left out).
std::vector<pid_t> CommandProcesses(pid_t shell);

// Waits `wait` at the most for every one of `processes` to end; true when
// none runs any more. A process that a signal cannot end yet (it waits on a
// device that does not answer) is still running after it.
bool ProcessesEnd(const std::vector<pid_t>& processes, std::chrono::milliseconds wait);

// Sends `signal` to the terminal's (`master`'s) foreground job and to the
// children of bash `shell`.
void SignalCommands(pid_t shell, int master, int signal);

// Ends stopped bash `shell`, whose commands have had SIGTERM, on a thread of
// its own: SIGTERM again and again until the commands have ended, SIGKILL to
// what is left once kCommandEndGrace has passed, then SIGKILL to bash, which
// is reaped (ReapKilled), and only then the terminal `master` (its descriptor passes to
// the thread) is closed: sudo, setting up a terminal of its own for its
// command, hangs for ever if its terminal hangs up meanwhile. At the
// program's end, such endings still under way are waited for
// (kCommandEndGrace and a little at most).
void EndClosedShell(pid_t shell, int master);

}  // namespace fw
