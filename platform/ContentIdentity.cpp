/*
 * Gives a device's content identity from udev's record when it holds one, and only then probes the
 * node itself through ProbeNodeContent. Each UUID gets a prefix that names its kind.
 */
#include "platform/ContentIdentity.h"

#include "platform/NodeContent.h"
#include "platform/UdevDatabase.h"

namespace platform {

namespace {

// The identity as udev recorded it; empty when it keeps none.
std::string udevIdentity(const SystemPaths& paths, const BlockDevice& device) {
  const UdevProperties udev = ReadUdevProperties(paths, device.major, device.minor);
  // The file-system UUID is tried before the partition-table one, and an empty value counts as
  // absent: an empty ID_FS_UUID with ID_PART_TABLE_UUID "ab" gives "ptuuid:ab".
  for (const auto& [key, kind] :
       {std::pair{"ID_FS_UUID", "uuid:"}, {"ID_PART_TABLE_UUID", "ptuuid:"}})
    if (const auto found = udev.find(key); found != udev.end() && !found->second.empty())
      return kind + found->second;
  return {};
}

}  // namespace

std::string ReadContentIdentity(const SystemPaths& paths, const BlockDevice& device,
                                const std::string& node) {
  if (std::string identity = udevIdentity(paths, device); !identity.empty()) return identity;
  // Without a node name the probe is skipped and the identity stays empty.
  if (node.empty()) return {};
  return ProbeNodeContent(node, DiskNodePath(paths, device), device.diskSequence).content.identity;
}

}  // namespace platform
