// An account made for one test run, as root: a home folder, a random
// password, and a sudoers.d entry that lets it run the given commands as root
// after typing that password. Everything is removed again when it goes (the
// account, its home, the entry and sudo's time stamp for it).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ThrowawayAccount {
 public:
  // `name`: lower-case letters and digits. `rootCommands`: absolute paths of
  // programs (or of folders ending in "/": any program directly in them);
  // "ALL" for every program, and a path with "!" before it for one refused
  // (after ALL: every program but that one).
  ThrowawayAccount(std::string name, const std::vector<std::string>& rootCommands);
  ~ThrowawayAccount();
  ThrowawayAccount(const ThrowawayAccount&) = delete;
  ThrowawayAccount& operator=(const ThrowawayAccount&) = delete;

  // Empty when the account and its entry were made; else what went wrong.
  const std::string& failure() const { return failure_; }
  const std::string& name() const { return name_; }
  const std::string& password() const { return password_; }
  const std::string& sudoersFile() const { return sudoers_; }
  uid_t uid() const { return uid_; }

  // Runs this test program again as the account, its cases that match
  // `gtestFilter`, with the account's password in the environment variable
  // `passwordVariable`: its exit status and its output and errors together.
  struct Run {
    int status = -1;
    std::string output;
  };
  Run runThisTestProgram(const std::string& gtestFilter,
                         const std::string& passwordVariable) const;
  gid_t gid() const { return gid_; }
  const std::string& home() const { return home_; }

 private:
  std::string name_;
  std::string password_;
  std::string sudoers_;
  std::string failure_;
  std::string home_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};
