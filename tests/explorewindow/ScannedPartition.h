// The partition of the made-up machine (FakeSystem::BuildStandardMachine)
// that the explore window's tests open: not mounted, so the window scans it
// whole.
#pragma once

#include <cstdint>

constexpr const char* kDevice = "disk5s2";
constexpr uint64_t kDeviceBytes = 3667968ull * 512;  // as the made-up machine has it
