#include "explore/ArchiveDevice.h"

#include "explore/ExploreTexts.h"

#include <blkid/blkid.h>
#include <fcntl.h>

#include <cstdio>

#include <memory>
#include <optional>
#include <string>

#include "base/Crc32.h"
#include "base/OpenChecked.h"
#include "base/ReadAt.h"
#include "platform/BlockDevices.h"
#include "platform/UdevDatabase.h"
#include "shared/StringHelpers.h"

namespace explore {

namespace {

constexpr size_t kHeadBytes = 64 * 1024;

// The identity as udev recorded it; empty when it keeps none.
std::string udevIdentity(const platform::SystemPaths& paths, const platform::BlockDevice& device) {
  const platform::UdevProperties udev =
      platform::ReadUdevProperties(paths, device.major, device.minor);
  for (const auto& [key, kind] :
       {std::pair{"ID_FS_UUID", "uuid:"}, {"ID_PART_TABLE_UUID", "ptuuid:"}})
    if (const auto found = udev.find(key); found != udev.end() && !found->second.empty())
      return kind + found->second;
  return {};
}

// The identity as the device's own superblock or partition table gives it.
std::string probedIdentity(const std::string& node) {
  const std::unique_ptr<blkid_struct_probe, decltype(&blkid_free_probe)> probe(
      blkid_new_probe_from_filename(node.c_str()), blkid_free_probe);
  if (!probe) return {};
  blkid_probe_enable_superblocks(probe.get(), 1);
  blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_UUID);
  blkid_probe_enable_partitions(probe.get(), 1);
  if (blkid_do_safeprobe(probe.get()) != 0) return {};
  for (const auto& [key, kind] : {std::pair{"UUID", "uuid:"}, {"PTUUID", "ptuuid:"}}) {
    const char* value = nullptr;
    if (blkid_probe_lookup_value(probe.get(), key, &value, nullptr) == 0 && value && *value)
      return kind + std::string(value);
  }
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

ArchiveDevice IdentifyDevice(const platform::SystemPaths& paths, std::string_view bsdName,
                             const std::string& node) {
  ArchiveDevice identified{std::string(bsdName), 0, {}};
  const std::optional<platform::BlockDevice> device = platform::FindByBsdName(paths, bsdName);
  if (!device) return identified;
  identified.size = device->sizeBytes;
  identified.identity = udevIdentity(paths, *device);
  if (identified.identity.empty() && !node.empty()) identified.identity = probedIdentity(node);
  if (identified.identity.empty() && !node.empty())
    identified.identity = headIdentity(node, device->sizeBytes);
  return identified;
}

DeviceMatch CompareDevices(const ArchiveDevice& archived, const ArchiveDevice& now) {
  if (archived.size != now.size) return DeviceMatch::Different;
  if (archived.identity.empty() || now.identity.empty()) return DeviceMatch::Unknown;
  return archived.identity == now.identity ? DeviceMatch::Same : DeviceMatch::Different;
}

std::string DescribeDevice(const ArchiveDevice& device, const std::string& knownAs) {
  const std::string size = gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(device.size));
  std::string identity;
  if (const size_t colon = device.identity.find(':'); colon != std::string::npos)
    identity = device.identity.substr(0, colon) + " " + device.identity.substr(colon + 1);
  if (knownAs.empty())
    return ExploreTexts::kText_DeviceOfSize(size) + (identity.empty() ? "" : " (" + identity + ")");
  return knownAs + " (" + size + (identity.empty() ? "" : ", " + identity) + ")";
}

}  // namespace explore
