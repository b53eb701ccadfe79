/*
 * Identifies the volume at the start of the device, checking for an HFS header before a FAT boot
 * sector, and returns the map from the matching reader.
 */
#include "VolumeProbe.h"

#include "FatReader.h"
#include "HfsReader.h"

#include <array>

namespace quorrel {

VolumeMap mapVolume(Device& device) {
  if (device.size() < 512)
    throw VolumeError("the device is too small to hold a volume (" + std::to_string(device.size()) +
                      " bytes)");
  std::array<std::uint8_t, 512> bootSector{};
  device.read(0, bootSector);
  // Devices too small to hold the HFS header at byte 1024 skip that check, so only FAT is tried on
  // them.
  if (device.holds(kHfsHeaderOffset, kHfsHeaderSize)) {
    std::array<std::uint8_t, kHfsHeaderSize> hfsHeader{};
    device.read(kHfsHeaderOffset, hfsHeader);
    if (looksLikeHfs(hfsHeader)) return readHfsMap(device, hfsHeader);
  }
  if (looksLikeFat(bootSector)) return readFatMap(device, bootSector);
  throw VolumeError("no FAT or HFS+ volume found on the device");
}

}  // namespace quorrel
