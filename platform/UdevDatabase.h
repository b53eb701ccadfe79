// The properties udev recorded for a block device ("E:KEY=value" lines of
// <udev data>/b<major>:<minor>). Empty when udev keeps no record.
#pragma once

#include "platform/SystemPaths.h"

#include <map>
#include <string>

namespace platform {

using UdevProperties = std::map<std::string, std::string>;

UdevProperties ReadUdevProperties(const SystemPaths& paths, unsigned major, unsigned minor);

// udev's "\x20"-style escapes (the *_ENC properties) decoded.
std::string DecodeUdevEscapes(const std::string& text);

}  // namespace platform
