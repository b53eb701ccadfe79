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

}  // namespace quorrel
