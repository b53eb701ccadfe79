// What the explore benches share: the program's set-up as the window needs
// it (bundle paths, the real sudo as root), the window's device read from a
// kernel name, and an event loop run until something holds.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "explore/ExploreDevice.h"
#include "explore/ExploreJobHost.h"
#include "explore/PellmarWindow.h"
#include "framework/DialogSeam.h"

namespace explore_bench {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point from);
// Runs the event loop until `done` holds; false when `limitSeconds` passed first.
bool RunEventsUntil(const std::function<bool()>& done, double limitSeconds = 600);
double Median(std::vector<double> values);

// Sets the program up as its start does for the explore window, then reads
// the window's device of the kernel name ("loop3"), recorded as the main
// window records it; nothing, after saying why on stderr, when it cannot.
std::optional<explore::ExploreDevice> SetUpExploreDevice(const std::string& kernelName);

// A window for the device, never shown (its opening would start the
// companions), set for an entire-device scan and left a second, as a user
// leaves it before pressing Start, after what its opening does for the scan
// (the Scan Shell signs in); `finished` is set once the scanner said
// "Finished". The offer to save at the end is declined.
std::unique_ptr<explore::PellmarWindow> OpenForEntireDeviceScan(
    const explore::ExploreDevice& device, fw::DialogSeam& seam, bool& finished);

}  // namespace explore_bench
