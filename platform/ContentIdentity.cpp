#include "platform/ContentIdentity.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>

#include "base/Crc32.h"
#include "base/OpenChecked.h"
#include "base/ReadAt.h"
#include "platform/DiskProbe.h"
#include "platform/UdevDatabase.h"

namespace platform {

namespace {

constexpr size_t kHeadBytes = 64 * 1024;

// The identity as udev recorded it; empty when it keeps none.
std::string udevIdentity(const SystemPaths& paths, const BlockDevice& device) {
  const UdevProperties udev = ReadUdevProperties(paths, device.major, device.minor);
  for (const auto& [key, kind] :
       {std::pair{"ID_FS_UUID", "uuid:"}, {"ID_PART_TABLE_UUID", "ptuuid:"}})
    if (const auto found = udev.find(key); found != udev.end() && !found->second.empty())
      return kind + found->second;
  return {};
}

// A hash of the device's first bytes, for a device neither udev nor libblkid
// can name.
std::string headIdentity(const std::string& node, uint64_t size) {
  const tovrin::CheckedOpen device =
      tovrin::OpenChecked(AT_FDCWD, node, O_RDONLY, tovrin::kBlockDevice | tovrin::kRegularFile);
  if (!device.ok()) return {};
  std::string head(static_cast<size_t>(std::min<uint64_t>(size, kHeadBytes)), '\0');
  if (tovrin::ReadAt(device.fd.get(), head.data(), head.size(), 0) != head.size()) return {};
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", CRC_32OfStrMBS(head));
  return "head:" + std::string(hex);
}

}  // namespace

std::string ReadContentIdentity(const SystemPaths& paths, const BlockDevice& device,
                                const std::string& node) {
  std::string identity = udevIdentity(paths, device);
  if (identity.empty() && !node.empty()) identity = ProbeIdentity(node);
  if (identity.empty() && !node.empty()) identity = headIdentity(node, device.sizeBytes);
  return identity;
}

}  // namespace platform
