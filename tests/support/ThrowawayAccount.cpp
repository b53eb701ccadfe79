/*
 * Makes and removes a temporary account for sudo tests. The constructor checks each command, runs
 * useradd, sets a random password through chpasswd, writes and checks a sudoers.d entry, and then
 * reads back the uid, gid and home. Errors are stored in failure_ instead of thrown.
 * runThisTestProgram runs this test binary again as that account. The destructor removes the
 * entry, the account with its home, and sudo's time stamp.
 */
#include "tests/support/ThrowawayAccount.h"

#include <pwd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/ProcessRunner.h"

namespace fs = std::filesystem;

namespace {

std::string randomPassword() {
  static const char letters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device random;
  std::string password = "Tv-";
  // The password is "Tv-" plus 20 characters from the table; sizeof counts the closing NUL, hence
  // the minus one.
  for (int i = 0; i < 20; ++i) password += letters[random() % (sizeof letters - 1)];
  return password;
}

// A sudoers entry must not hold a character that the file's grammar reads.
bool plainPath(const std::string& path) {
  return !path.empty() && path[0] == '/' &&
         path.find_first_not_of(
             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") ==
             std::string::npos;
}

// A path, a path refused ("!" before it), or every program ("ALL").
bool plainEntry(const std::string& entry) {
  return entry == "ALL" || plainPath(entry.starts_with('!') ? entry.substr(1) : entry);
}

// useradd and userdel refuse at once while another run holds the account
// files' lock (tests run side by side): they are asked again a while.
platform::ProcessResult accountTool(const std::string& tool,
                                    const std::vector<std::string>& arguments) {
  platform::ProcessResult result;
  for (int attempt = 0; attempt < 100; ++attempt) {
    result = platform::RunProgram(tool, arguments);
    // Only a failure whose errors mention "lock" is retried: up to 100 tries 50 ms apart, about
    // five seconds. Any other failure returns at once.
    if (result.exitCode == 0 || result.errors.find("lock") == std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return result;
}

}  // namespace

ThrowawayAccount::ThrowawayAccount(std::string name, const std::vector<std::string>& rootCommands)
    : name_(std::move(name)), password_(randomPassword()), sudoers_("/etc/sudoers.d/" + name_) {
  std::string commands;
  for (const std::string& command : rootCommands) {
    if (!plainEntry(command)) {
      failure_ = "a path sudoers cannot hold as it stands: " + command;
      // Returning here makes no account, but the destructor still runs later, and its results are
      // ignored.
      return;
    }
    // Entries are joined with ", ": {"/bin/ls", "/bin/cat"} becomes "/bin/ls, /bin/cat".
    commands += (commands.empty() ? "" : ", ") + command;
  }
  const auto made = accountTool("/usr/sbin/useradd", {"-m", "-s", "/bin/bash", name_});
  if (made.exitCode != 0) {
    failure_ = "useradd: " + made.errors;
    return;
  }
  if (FILE* chpasswd = popen("/usr/sbin/chpasswd", "w")) {
    fprintf(chpasswd, "%s:%s\n", name_.c_str(), password_.c_str());
    if (pclose(chpasswd) != 0) failure_ = "chpasswd failed";
  }
  // The entry has no NOPASSWD, so sudo asks the account for its password.
  std::ofstream(sudoers_) << name_ << " ALL=(root) " << commands << "\n";
  // Mode 0440. visudo -c then checks this one file; a refusal is recorded, and the file is still
  // removed by the destructor.
  fs::permissions(sudoers_, fs::perms::owner_read | fs::perms::group_read);
  const auto checked = platform::RunProgram("/usr/sbin/visudo", {"-c", "-q", "-f", sudoers_});
  if (checked.exitCode != 0)
    failure_ = "visudo refuses the entry: " + checked.output + checked.errors;
  // The lookup runs even after an earlier failure, so uid, gid and home are set whenever the
  // account exists, and an earlier message is not overwritten.
  if (const passwd* entry = getpwnam(name_.c_str())) {
    uid_ = entry->pw_uid;
    gid_ = entry->pw_gid;
    home_ = entry->pw_dir;
  } else if (failure_.empty()) {
    failure_ = "the new account is not found";
  }
}

ThrowawayAccount::Run ThrowawayAccount::runThisTestProgram(
    const std::string& gtestFilter, const std::string& passwordVariable) const {
  // /proc/self/exe resolves to this test binary, which runuser starts as the account through env
  // with the password variable set.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const platform::ProcessResult ran = platform::RunProgram(
      "/usr/sbin/runuser", {"-u", name_, "--", "/usr/bin/env", passwordVariable + "=" + password_,
                            self, "--gtest_filter=" + gtestFilter});
  return {ran.exitCode, ran.output + ran.errors};
}

ThrowawayAccount::~ThrowawayAccount() {
  std::error_code ignored;
  fs::remove(sudoers_, ignored);
  accountTool("/usr/sbin/userdel", {"-r", name_});
  fs::remove("/run/sudo/ts/" + name_, ignored);
}
