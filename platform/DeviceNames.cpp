/*
 * Parses and builds the names disk<N> and disk<N>s<M>, splitting the rest at the first 's' after
 * the prefix.
 */
#include "platform/DeviceNames.h"

#include <charconv>

namespace platform {

static bool isDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<BsdName> ParseBsdName(std::string_view name) {
  constexpr std::string_view prefix = "disk";
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view rest = name.substr(prefix.size());
  // Without an 's', find gives npos and substr takes the whole rest, so hasPartition is false.
  // "disk3s" leaves an empty partition part, which is rejected.
  std::string_view diskDigits = rest.substr(0, rest.find('s'));
  std::string_view partDigits;
  const bool hasPartition = diskDigits.size() < rest.size();
  if (hasPartition) partDigits = rest.substr(diskDigits.size() + 1);
  // The digit limits keep from_chars in range, so its results go unchecked: 18 digits fit uint64_t
  // and 9 digits stay below 2^32.
  if (!isDigits(diskDigits) || diskDigits.size() > 18) return std::nullopt;
  if (hasPartition && (!isDigits(partDigits) || partDigits.size() > 9)) return std::nullopt;

  BsdName parsed;
  std::from_chars(diskDigits.data(), diskDigits.data() + diskDigits.size(), parsed.disk);
  if (hasPartition)
    std::from_chars(partDigits.data(), partDigits.data() + partDigits.size(), parsed.partition);
  return parsed;
}

bool IsValidBsdName(std::string_view name) { return ParseBsdName(name).has_value(); }

std::string FormatBsdName(uint64_t diskSequence, unsigned partition) {
  std::string name = "disk" + std::to_string(diskSequence);
  if (partition > 0) name += "s" + std::to_string(partition);
  return name;
}

}  // namespace platform
