#pragma once
#include <stdexcept>
#include <string>

namespace quorrel {

// Anything that stops the map: an unreadable device, an unknown or damaged volume.
// The message is shown to the user as the reason on the error line.
class VolumeError : public std::runtime_error {
 public:
  explicit VolumeError(const std::string& reason) : std::runtime_error(reason) {}
};

// The device itself went while it was read (see tovrin::SourceIsGone): no
// map can be made of it, and the reason is that it is no longer there.
class DeviceGone : public VolumeError {
 public:
  DeviceGone() : VolumeError("the device is no longer there") {}
};

}  // namespace quorrel
