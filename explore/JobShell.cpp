#include "explore/JobShell.h"

namespace explore {

void AuthenticatedJobShell::End(const std::string& reason) {
  shell_.commandslist.clear();
  // KillYourself raises Done at once: the job hears it as its own end.
  ending_ = true;
  shell_.KillYourself(reason);
  ending_ = false;
}

}  // namespace explore
