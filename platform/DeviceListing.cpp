/*
 * Answers `ls` commands for device paths from the listed block devices without running ls.
 * AnswerDeviceListing matches the pattern exactly against a fixed set, and listing then maps each
 * device to a path or skips it. The kept paths are sorted and joined one per line.
 */
#include "platform/DeviceListing.h"

#include "platform/BlockDevices.h"
#include "platform/DeviceNames.h"

#include "base/Text.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace platform {

static std::string listing(const SystemPaths& paths, const std::string& pattern,
                           const std::function<std::string(const BlockDevice&)>& pathOf) {
  std::vector<std::string> lines;
  for (const BlockDevice& device : ListBlockDevices(paths)) {
    std::string path = pathOf(device);
    if (!path.empty()) lines.push_back(std::move(path));
  }
  // Nothing matched, so this gives ls's own message. AnswerDeviceQuery recognises it by its "ls: "
  // start and gives exit code 2.
  if (lines.empty()) return "ls: cannot access '" + pattern + "': No such file or directory\n";
  std::sort(lines.begin(), lines.end());
  return tovrin::Join(lines, "\n") + "\n";
}

std::optional<std::string> AnswerDeviceListing(const SystemPaths& paths, std::string_view command) {
  const std::string line = tovrin::Trim(command);
  constexpr std::string_view ls = "ls ";
  // Only commands that start with "ls " after trimming are taken; "ls" alone or "lsblk" gives
  // nullopt.
  if (line.rfind(ls, 0) != 0) return std::nullopt;
  const std::string pattern = tovrin::Trim(line.substr(ls.size()));

  if (pattern == "/dev/disk*")
    return listing(paths, pattern, [](const BlockDevice& d) { return "/dev/" + d.bsdName; });
  if (pattern == "/dev/rdisk*")
    return listing(paths, pattern, [](const BlockDevice& d) { return "/dev/r" + d.bsdName; });
  if (pattern == "/dev/disk?")
    return listing(paths, pattern, [](const BlockDevice& d) {
      // Only whole disks whose sequence has one digit: disk5 is listed, disk12 and disk5s1 are
      // not.
      return d.isWhole() && d.diskSequence < 10 ? "/dev/" + d.bsdName : std::string();
    });
  constexpr std::string_view dev = "/dev/";
  if (pattern.rfind(dev, 0) == 0 && IsValidBsdName(pattern.substr(dev.size()))) {
    const std::string name = pattern.substr(dev.size());
    return listing(paths, pattern, [&](const BlockDevice& d) {
      return d.bsdName == name ? pattern : std::string();
    });
  }
  return std::nullopt;
}

std::optional<std::string> AnswerDeviceListing(std::string_view command) {
  return AnswerDeviceListing(SystemPaths::FromEnvironment(), command);
}

}  // namespace platform
