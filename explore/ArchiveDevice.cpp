/*
 * Identifies a device by its present size and a content identity, compares an archived description
 * with the present one, and formats either one for messages. CompareDevices decides on size before
 * identity. DescribeDevice shows a "kind:value" identity as "kind value".
 */
#include "explore/ArchiveDevice.h"

#include "explore/ExploreTexts.h"

#include <optional>
#include <string>

#include "platform/BlockDevices.h"
#include "platform/ContentIdentity.h"
#include "shared/StringHelpers.h"

namespace explore {

ArchiveDevice IdentifyDevice(const platform::SystemPaths& paths, std::string_view bsdName,
                             const std::string& node) {
  // When the device is not found, the result keeps the name with size 0 and an empty identity.
  ArchiveDevice identified{std::string(bsdName), 0, {}, {}};
  const std::optional<platform::BlockDevice> device = platform::FindByBsdName(paths, bsdName);
  if (!device) return identified;
  identified.size = device->sizeBytes;
  identified.identity = platform::ReadContentIdentity(paths, *device, node);
  return identified;
}

DeviceMatch CompareDevices(const ArchiveDevice& archived, const ArchiveDevice& now) {
  // A size difference is decisive even when neither side has an identity.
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

std::string DescribeArchivedDevice(const ArchiveDevice& device) {
  return DescribeDevice(device, device.knownAs);
}

}  // namespace explore
