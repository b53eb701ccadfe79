/*
 * Runs a detached guard process that learns over a pipe what an end-to-end test makes, and undoes
 * it when asked or when the test's end of the pipe closes. The constructor double-forks the guard,
 * and each telling method sends it one "kind value" line. guard collects the lines into Told; on
 * "undo" or end of input, undo ends processes, then unmounts, detaches loops and removes sudoers
 * files, accounts and folders in that order, and answers "done" only when asked. Undo blocks until
 * that answer arrives or the pipe closes.
 */
#include "tests/endtoend/CleanupGuard.h"

#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/ProcessRunner.h"
#include "tests/support/Processes.h"
#include "tests/support/WholeFile.h"

namespace fs = std::filesystem;

namespace endtoend {

namespace {

// Field 22 of /proc/PID/stat (the start time, in clock ticks since boot), and
// whether the process has ended (a zombie counts as ended).
struct ProcessStamp {
  unsigned long long startTime = 0;
  bool running = false;
};

// Fields are read after the last ')' so that a name holding blanks or parentheses does not shift
// them. The state is field 3, the loop skips fields 4 to 21, and field 22 is the start time; an
// unreadable stat gives startTime 0 and running false.
ProcessStamp stampOf(pid_t pid) {
  const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(stat.substr(close + 2));
  std::string state, field;
  fields >> state;
  for (int i = 4; i < 22 && fields >> field; ++i) {
  }
  ProcessStamp stamp;
  fields >> stamp.startTime;
  stamp.running = state != "Z" && state != "X";
  return stamp;
}

// A process matches on its real uid (the first number after "Uid:"), or else on a SUDO_USER naming
// the account in its environment, which catches programs the account started through sudo.
bool belongsToAccount(pid_t pid, uid_t uid, const std::string& name) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::istringstream status(ReadWholeFile(proc + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Uid:", 0) == 0) {
      std::istringstream ids(line.substr(4));
      uid_t real = 0;
      if (ids >> real && real == uid) return true;
      break;
    }
  std::istringstream environment(ReadWholeFile(proc + "/environ"));
  for (std::string variable; std::getline(environment, variable, '\0');)
    if (variable == "SUDO_USER=" + name) return true;
  return false;
}

std::vector<pid_t> accountProcesses(const std::string& name) {
  std::vector<pid_t> found;
  const passwd* entry = getpwnam(name.c_str());
  if (!entry) return found;
  const uid_t uid = entry->pw_uid;
  // The test's own process is left out even when it matches the account.
  for (pid_t pid : AllProcesses())
    if (pid != getpid() && stampOf(pid).running && belongsToAccount(pid, uid, name))
      found.push_back(pid);
  return found;
}

struct Told {
  std::vector<std::pair<pid_t, unsigned long long>> processes;
  std::vector<std::string> accounts, sudoers, mounts, folders;
  std::vector<std::pair<std::string, std::pair<uid_t, gid_t>>>
      loops;  // with the node's owner as attached
};

void endProcesses(const Told& told) {
  // Recomputed each round. A told process counts only while its start time still matches, so a
  // reused id is never signalled; an account's processes are looked up afresh, which catches ones
  // started meanwhile.
  auto survivors = [&] {
    std::vector<pid_t> alive;
    for (const auto& [pid, startTime] : told.processes) {
      const ProcessStamp stamp = stampOf(pid);
      if (stamp.running && stamp.startTime == startTime) alive.push_back(pid);
    }
    for (const std::string& name : told.accounts)
      for (pid_t pid : accountProcesses(name)) alive.push_back(pid);
    return alive;
  };
  // After each signal the loop waits up to 100 times 30 ms, about 3 s, before SIGKILL goes to
  // whatever is still alive.
  for (int signal : {SIGTERM, SIGKILL}) {
    for (pid_t pid : survivors()) kill(pid, signal);
    for (int i = 0; i < 100 && !survivors().empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

void undo(const Told& told) {
  endProcesses(told);
  // Mounts are undone newest first, so a mount made inside another goes before it; MNT_DETACH lets
  // a busy mount go as well.
  for (auto mount = told.mounts.rbegin(); mount != told.mounts.rend(); ++mount)
    umount2(mount->c_str(), MNT_DETACH);
  for (const auto& [loop, owner] : told.loops) {
    // The owner recorded when the loop was told is put back before losetup detaches it; if stat
    // failed at that time, the recorded owner is uid 0, gid 0.
    if (chown(loop.c_str(), owner.first, owner.second) != 0) {
      // A node that is gone needs no owner back.
    }
    platform::RunProgram("/usr/sbin/losetup", {"-d", loop});
  }
  std::error_code ignored;
  for (const std::string& file : told.sudoers) fs::remove(file, ignored);
  for (const std::string& name : told.accounts) {
    platform::RunProgram("/usr/sbin/userdel", {"-r", name});
    fs::remove("/run/sudo/ts/" + name, ignored);
  }
  for (const std::string& folder : told.folders) fs::remove_all(folder, ignored);
}

// The guard's own life: read what is made until told to undo it or until the
// pipe closes, then undo it.
[[noreturn]] void guard(int fromTest, int toTest) {
  Told told;
  FILE* in = fdopen(fromTest, "r");
  char* line = nullptr;
  size_t capacity = 0;
  bool asked = false;
  // Reading stops at "undo" or at end of input, which comes once every copy of the write end is
  // closed, as when the test process has died.
  for (ssize_t length; !asked && (length = getline(&line, &capacity, in)) > 0;) {
    std::string text(line, static_cast<size_t>(length));
    if (text.back() == '\n') text.pop_back();
    const size_t space = text.find(' ');
    const std::string kind = text.substr(0, space),
                      value = space == std::string::npos ? "" : text.substr(space + 1);
    if (kind == "undo")
      asked = true;
    else if (kind == "process") {
      const pid_t pid = std::stoi(value);
      told.processes.emplace_back(pid, stampOf(pid).startTime);
    } else if (kind == "account")
      told.accounts.push_back(value);
    else if (kind == "sudoers")
      told.sudoers.push_back(value);
    else if (kind == "mount")
      told.mounts.push_back(value);
    else if (kind == "loop") {
      struct stat node {};
      stat(value.c_str(), &node);
      told.loops.push_back({value, {node.st_uid, node.st_gid}});
    } else if (kind == "folder")
      told.folders.push_back(value);
  }
  undo(told);
  // done is written only on request; after the test has died, nobody would read it.
  if (asked && write(toTest, "done\n", 5) < 0) _exit(1);
  _exit(0);
}

}  // namespace

CleanupGuard::CleanupGuard() {
  int down[2], up[2];
  // Both pipes are close-on-exec, so programs started by the test or the guard hold no copy of
  // them. Otherwise a leftover child of a dead test would keep the guard's input open, and the
  // guard would never undo.
  if (pipe2(down, O_CLOEXEC) != 0 || pipe2(up, O_CLOEXEC) != 0)
    throw std::runtime_error("no pipe for the clean-up guard");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("no clean-up guard");
  if (child == 0) {
    // Leave the test's process tree and session: the guard outlives the test.
    setsid();
    signal(SIGHUP, SIG_IGN);
    if (fork() != 0) _exit(0);
    close(down[1]);
    close(up[0]);
    guard(down[0], up[1]);
  }
  close(down[0]);
  close(up[1]);
  toGuard_ = down[1];
  fromGuard_ = up[0];
  waitpid(child, nullptr, 0);
}

CleanupGuard::~CleanupGuard() { Undo(); }

void CleanupGuard::tell(const std::string& kind, const std::string& value) {
  const std::string line = kind + " " + value + "\n";
  // A short or failed write, or any call after Undo, throws.
  if (toGuard_ < 0 ||
      write(toGuard_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    throw std::runtime_error("the clean-up guard is gone");
}

void CleanupGuard::process(pid_t pid) { tell("process", std::to_string(pid)); }
void CleanupGuard::account(const std::string& name) { tell("account", name); }
void CleanupGuard::sudoersFile(const std::string& path) { tell("sudoers", path); }
void CleanupGuard::mount(const std::string& mountPoint) { tell("mount", mountPoint); }
void CleanupGuard::loopDevice(const std::string& device) { tell("loop", device); }
void CleanupGuard::folder(const std::string& path) { tell("folder", path); }

void CleanupGuard::Undo() {
  // Runs at most once: toGuard_ becomes -1, so the destructor's call after an explicit Undo does
  // nothing.
  if (toGuard_ < 0) return;
  tell("undo", "");
  close(toGuard_);
  toGuard_ = -1;
  char answer[8];
  // Blocks until the guard writes "done" or exits and closes its write end; reads cut short by a
  // signal are retried.
  while (read(fromGuard_, answer, sizeof answer) < 0 && errno == EINTR) {
  }
  close(fromGuard_);
  fromGuard_ = -1;
}

std::string ProcessesOfAccount(const std::string& name) {
  std::string lines;
  for (pid_t pid : accountProcesses(name)) {
    std::string command = ReadWholeFile("/proc/" + std::to_string(pid) + "/cmdline");
    // cmdline separates arguments with NUL, and each one becomes a blank, so "sleep\0 60\0" gives
    // the line "1234 sleep 60 " with a trailing blank.
    for (char& c : command)
      if (c == '\0') c = ' ';
    lines += std::to_string(pid) + " " + command + "\n";
  }
  return lines;
}

}  // namespace endtoend
