// Answers for the device-node listings the program runs, in the form `ls`
// prints them on a system with the program's device names:
//   ls /dev/disk*     every disk and partition ("/dev/disk5", "/dev/disk5s1" ...)
//   ls /dev/rdisk*    the same as raw nodes ("/dev/rdisk5" ...)
//   ls /dev/disk?     whole disks with a one-digit number
//   ls /dev/NAME      that device, NAME a valid device name
// One path per line, sorted as `ls` sorts them; a pattern or name that
// matches nothing gives ls's own "cannot access" message. Any other command
// gives nullopt: it is not a listing of ours and runs as it is.
#pragma once

#include "platform/SystemPaths.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::optional<std::string> AnswerDeviceListing(const SystemPaths& paths, std::string_view command);
// With the system's own paths (SystemPaths::FromEnvironment), for the
// synchronous shell's command interceptor.
std::optional<std::string> AnswerDeviceListing(std::string_view command);

}  // namespace platform
