// Runs the test cases chosen on the command line. CTest runs a whole test
// suite in one process; where every case it ran was skipped (the machine
// lacks what they need), the run ends with kAllSkipped, so CTest reports the
// suite as skipped, not as passed.
#pragma once

constexpr int kAllSkipped = 77;

int RunChosenTests();
