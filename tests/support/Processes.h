// The processes the tests look for among all of the machine's.
#pragma once

#include <sys/types.h>

#include <vector>

// Every process id listed in /proc.
std::vector<pid_t> AllProcesses();
