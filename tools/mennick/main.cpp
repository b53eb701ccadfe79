// Mennick: the signature scanner and extractor. It finds files by their
// content on a disk, a partition or an image, and reports or writes them,
// driven line by line through its standard input (see Session).
#include "Console.h"
#include "PatternDatabase.h"
#include "Session.h"

#include <csignal>
#include <unistd.h>

int main() {
  std::signal(SIGPIPE, SIG_IGN);
  mennick::Console console(STDIN_FILENO, STDOUT_FILENO);
  mennick::Session(console, &mennick::BuiltInPatterns()).run();
  return 0;
}
