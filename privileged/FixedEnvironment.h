// The environment of every shell that talks to sudo: nothing inherited from
// the program (no exported functions or prompt commands that could change
// what a typed line does), the C locale so that the texts matched are
// sudo's English ones, a dumb terminal, no history file, an empty prompt from the start, and a
// fixed PATH behind the program-wide folders (the bundle's Platform/bin).
#pragma once

#include "framework/ShellEnvironment.h"

namespace privileged {

inline constexpr const char* kFixedPath =
    "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

void UseFixedEnvironment(fw::ShellEnvironment& environment);

}  // namespace privileged
