// Starts a program with posix_spawn: the new process shares this one's memory
// until it runs the program, so a start costs the same however large this
// process is (a fork copies the page tables of all of its memory first, which
// the calling thread, often the event loop's, waits for).
//
// The program starts with standard input from /dev/null (or on the terminal
// asked for), none of this process's open files from 3 on, the system's
// default handling of every signal and none blocked.
#pragma once

#include <sys/types.h>

#include "base/CStringArray.h"

namespace tovrin {

struct ProgramStart {
  // Where the new process stands among this one's.
  enum class Group {
    Same,      // in this process's group and session
    Own,       // in a process group of its own, so that it and its children can be signalled at once
    Session,   // in a session of its own: no terminal, no signal of this one's terminal reaches it
  };

  const CStringArray& arguments;            // argv; the first is the program's path
  const CStringArray* variables = nullptr;  // the environment; this process's when null
  int output = -1;                          // becomes standard output; this process's own when -1
  int errors = -1;                          // becomes standard error; this process's own when -1
  const char* workingFolder = nullptr;      // this process's own when null
  Group group = Group::Same;
  // A terminal's path (with Group::Session): it becomes the process's
  // controlling terminal and its standard input, output and error.
  const char* terminal = nullptr;
};

// The started process (a child of this one, which reaps it) or the system's
// error when the program could not be started: the folder or the program
// missing, the program not executable.
struct StartedProgram {
  pid_t pid = -1;
  int error = 0;
};

StartedProgram StartProgram(const ProgramStart& start);

// Reaps a started child whenever it ends, on a thread of its own, so that no
// caller waits for it and it leaves no zombie. Where no thread can be
// started, it stays unreaped while this program runs.
void ReapWhenItEnds(pid_t child);

}  // namespace tovrin
