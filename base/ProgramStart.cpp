/*
 * Builds posix_spawn attributes and file actions from a ProgramStart and spawns argv[0] by its
 * path, with no PATH search, returning the pid or the error code. SpawnSettings pairs each init
 * with its destroy, so both are released on every return. ReapWhenItEnds waits for a child on a
 * detached thread.
 */
#include "base/ProgramStart.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace tovrin {

namespace {

// posix_spawn's attributes and file actions, released however the start ends.
class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
};

// Group::Own relies on setpgroup(0) below, which gives the child a group numbered by its own pid;
// Session makes it the leader of a new session.
short groupFlags(ProgramStart::Group group) {
  switch (group) {
    case ProgramStart::Group::Same:
      return 0;
    case ProgramStart::Group::Own:
      return POSIX_SPAWN_SETPGROUP;
    case ProgramStart::Group::Session:
      return POSIX_SPAWN_SETSID;
  }
  return 0;
}

}  // namespace

StartedProgram StartProgram(const ProgramStart& start) {
  SpawnSettings settings;
  sigset_t none, every;
  sigemptyset(&none);
  sigfillset(&every);
  // With SETSIGMASK and SETSIGDEF, the empty mask leaves no signal blocked, and the full set
  // resets every signal to its default in the child, including ones this process ignores.
  posix_spawnattr_setsigmask(&settings.attributes, &none);
  posix_spawnattr_setsigdefault(&settings.attributes, &every);
  posix_spawnattr_setpgroup(&settings.attributes, 0);
  posix_spawnattr_setflags(&settings.attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK |
                                                                    POSIX_SPAWN_SETSIGDEF |
                                                                    groupFlags(start.group)));

  // In the order given, in the new process, after it has left this session.
  posix_spawn_file_actions_t* actions = &settings.actions;
  if (start.terminal) {
    // Opened by a session leader that has no terminal yet, it becomes its own.
    posix_spawn_file_actions_addopen(actions, 0, start.terminal, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(actions, 0, 1);
    posix_spawn_file_actions_adddup2(actions, 0, 2);
  } else {
    posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (start.output >= 0) posix_spawn_file_actions_adddup2(actions, start.output, 1);
  if (start.errors >= 0) posix_spawn_file_actions_adddup2(actions, start.errors, 2);
  if (start.workingFolder) posix_spawn_file_actions_addchdir_np(actions, start.workingFolder);
  // Runs after the dup2 actions above, so output and errors may themselves be 3 or higher and are
  // already copied to 1 and 2.
  posix_spawn_file_actions_addclosefrom_np(actions, 3);

  StartedProgram started;
  char* const* argv = start.arguments.get();
  started.error = posix_spawn(&started.pid, argv[0], actions, &settings.attributes, argv,
                              start.variables ? start.variables->get() : environ);
  // posix_spawn returns its error instead of setting errno; pid is reset so a failed start carries
  // no leftover value.
  if (started.error != 0) started.pid = -1;
  return started;
}

void ReapWhenItEnds(pid_t child) {
  try {
    std::thread([child] {
      // Retries only on EINTR; any other failure, such as a child already reaped, ends the thread.
      while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
  }
}

}  // namespace tovrin
