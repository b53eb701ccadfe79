// Ending what a closed shell still runs, without holding up the closer.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace fw {

// How long a closed shell's commands have after SIGTERM before they get SIGKILL.
constexpr std::chrono::milliseconds kCommandEndGrace{1000};
// How long the ending of a closed shell takes at the most: the grace, then
// SIGKILL, the reaping and the close of its terminal (which hangs up what
// runs on it). A command still running after it cannot end yet.
constexpr std::chrono::milliseconds kClosedShellEnding =
    kCommandEndGrace + std::chrono::milliseconds(500);

// Whether bash `shell` has children that have not ended (its commands).
bool RunsCommands(pid_t shell);

// The programs bash `shell` runs now at the ends of its chains of processes
// (those of its descendants with no children of their own): the tools
// themselves, not the sudo that runs them.
std::vector<pid_t> ShellTools(pid_t shell);

// Waits `wait` at the most for every one of `processes` to end; true when
// none runs any more. A process that a device holds in a read does not end,
// whatever signal it was sent, until the device answers.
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
// (kClosedShellEnding at most).
void EndClosedShell(pid_t shell, int master);

}  // namespace fw
