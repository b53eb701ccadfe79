/*
 * Builds the program's mount listing: the block devices are listed once, then each mount-table
 * entry is matched to a listed device by MountedDevice and printed as one line with a type name,
 * "local" when a listed device backs it, and a word for each recognised option it carries.
 */
#include "platform/MountOutput.h"

#include "platform/BlockDevices.h"
#include "platform/MountTable.h"

#include "base/Text.h"

#include <vector>

namespace platform {

// Folds Linux type names into the listing's names: the FAT family gives "msdos", "hfsplus" gives
// "hfs", "ntfs3" gives "ntfs"; any other name passes through unchanged.
static std::string macTypeName(const std::string& fsType) {
  if (fsType == "vfat" || fsType == "msdos" || fsType == "fat") return "msdos";
  if (fsType == "hfsplus") return "hfs";
  if (fsType == "ntfs3") return "ntfs";
  return fsType;
}

// An option counts whether it is set per mount or on the superblock, so "ro" on either list prints
// "read-only".
static bool hasOption(const MountEntry& entry, const std::string& option) {
  for (const std::string* list : {&entry.mountOptions, &entry.superOptions})
    for (const std::string& item : tovrin::Split(*list, ","))
      if (item == option) return true;
  return false;
}

std::string FormatMountList(const SystemPaths& paths) {
  const std::vector<BlockDevice> devices = ListBlockDevices(paths);
  std::string out;
  for (const MountEntry& entry : ReadMountTable(paths)) {
    const auto device = MountedDevice(paths, entry, devices);
    std::vector<std::string> words{macTypeName(entry.fileSystem)};
    if (device) words.push_back("local");
    const std::pair<const char*, const char*> flags[] = {
        {"ro", "read-only"},  {"sync", "synchronous"}, {"noexec", "noexec"},
        {"nosuid", "nosuid"}, {"nodev", "nodev"},      {"noatime", "noatime"}};
    for (const auto& [option, word] : flags)
      if (hasOption(entry, option)) words.push_back(word);
    // A mount from no listed device is named by its file-system type, as in "proc on /proc".
    out += (device ? "/dev/" + device->bsdName : macTypeName(entry.fileSystem)) + " on " +
           entry.mountPoint + " (" + tovrin::Join(words, ", ") + ")\n";
  }
  return out;
}

}  // namespace platform
