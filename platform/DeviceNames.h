// The program's device names: a whole disk is "disk<N>" with N the kernel's
// disk sequence number, a partition "disk<N>s<M>" with M its partition number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct BsdName {
  uint64_t disk = 0;
  unsigned partition = 0;  // 0 for a whole disk
};

// True exactly for ^disk[0-9]+(s[0-9]+)?$ (numbers of at most 18 and 9 digits).
bool IsValidBsdName(std::string_view name);
std::optional<BsdName> ParseBsdName(std::string_view name);
std::string FormatBsdName(uint64_t diskSequence, unsigned partition = 0);

}  // namespace platform
