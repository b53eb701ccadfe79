/*
 * Fills a shell environment from nothing: the inherited variables are cleared first, so only the
 * values set after it reach bash, and the account names come from the password database entry of
 * the real user ID.
 */
#include "privileged/FixedEnvironment.h"

#include <pwd.h>
#include <unistd.h>

namespace privileged {

void UseFixedEnvironment(fw::ShellEnvironment& environment) {
  environment.ClearInherited();
  environment.Set("LC_ALL", "C");
  environment.Set("TERM", "dumb");
  environment.Set("HISTFILE", "/dev/null");
  environment.Set("PS1", "");  // no prompt before the first line either (root's ends "# ")
  environment.Set("PATH", kFixedPath);
  // With no password entry for that user, HOME, USER and LOGNAME stay unset, as the inherited ones
  // are already gone.
  if (const passwd* account = getpwuid(getuid())) {
    environment.Set("HOME", account->pw_dir);
    environment.Set("USER", account->pw_name);
    environment.Set("LOGNAME", account->pw_name);
  }
}

}  // namespace privileged
