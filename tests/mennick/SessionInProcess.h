// A scanner session run inside the test program, which links the engine:
// in a sanitized test program the sanitizers watch every step of its runs,
// and a test may time a run without a process's start in it.
#pragma once

#include "ScanRun.h"
#include "Session.h"

#include <string>
#include <vector>

namespace mennick_test {

// Sends each option line (without -a, which is added) with the source
// `image`, then "q", as RunScannerLines does to the program; for scanning
// and writing runs, which ask for a source. What each run printed, one
// result per option line. `open` opens the source (a file, unless a test
// serves a disk of its own).
std::vector<RunResult> RunSessionInProcess(
    const std::vector<std::string>& optionLines, const std::string& image,
    const mennick::Session::DeviceOpener& open = mennick::Session::OpenFile);

}  // namespace mennick_test
