/*
 * Builds a tree of RegistryObject values for the requested class and renders it as text in one
 * recursive pass. mediaTree nests each whole disk's media object, a partition-scheme object when
 * the disk has partitions, and one media object per partition. serialTree lists the disks with a
 * serial number as flat children of the root. Property values are stored already formatted (quoted
 * strings, Yes/No, decimal numbers), so render only joins them. FormatIoregClass chooses the tree
 * by class name and falls back to the bare root.
 */
#include "platform/IoregOutput.h"

#include "platform/BlockDevices.h"
#include "platform/MediaFacts.h"

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace platform {

namespace {

// One registry entry, whose properties print in the order they were added.
struct RegistryObject {
  std::string name;
  std::string className;
  uint64_t id = 0;
  std::vector<std::pair<std::string, std::string>> properties;
  std::vector<RegistryObject> children;
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }
std::string yesNo(bool value) { return value ? "Yes" : "No"; }

// Every object with properties draws its block as an object with children
// does: the bar of "| {" stands in the column of its children.
void render(const RegistryObject& object, const std::string& prefix, bool last, std::string& out) {
  char id[32];
  std::snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(object.id));
  out += prefix + "+-o " + object.name + "  <class " + object.className + ", id " + id;
  // Only the IORegistryEntry class, used by the root, gets the short suffix; every other class
  // gets the long one.
  out += object.className == "IORegistryEntry"
             ? ", retain 10>\n"
             : ", registered, matched, active, busy 0 (0 ms), retain 10>\n";
  // The property block and the children are indented by the prefix plus "  " after the last
  // sibling or "| " otherwise, so the vertical bar continues only while more siblings follow.
  const std::string inner = prefix + (last ? "  " : "| ");
  if (!object.properties.empty()) {
    out += inner + "| {\n";
    for (const auto& [key, value] : object.properties)
      out += inner + "|   " + quoted(key) + " = " + value + "\n";
    out += inner + "| }\n";
    out += inner + "| \n";
  }
  for (size_t i = 0; i < object.children.size(); ++i)
    render(object.children[i], inner, i + 1 == object.children.size(), out);
}

// Derived from the disk sequence and the partition number, so the same inputs give the same id on
// every run. extra sets apart further objects of one disk: 0x80 for the scheme and 0xC0 for the
// serial entry. For example, sequence 2 and partition 1 give 0x100001000 + 0x200 + 1 =
// 0x100001201.
uint64_t objectId(const BlockDevice& device, unsigned extra = 0) {
  return 0x100001000ull + device.diskSequence * 0x100 + device.partition + extra;
}

// Disk images are named by their read-only state, and other disks by their model.
std::string wholeDiskObjectName(const BlockDevice& disk, const MediaFacts& facts) {
  if (disk.isDiskImage())
    return disk.readOnly ? "Apple UDIF read-only Media" : "Apple UDIF read-write Media";
  return facts.model + " Media";
}

// A scheme not listed here gets the generic class.
std::string schemeClass(const std::string& content) {
  if (content == "FDisk_partition_scheme") return "IOFDiskPartitionScheme";
  if (content == "GUID_partition_scheme") return "IOGUIDPartitionScheme";
  if (content == "Apple_partition_scheme") return "IOApplePartitionScheme";
  return "IOPartitionScheme";
}

// leaf is true when the media has no scheme object under it.
RegistryObject mediaObject(const BlockDevice& device, const MediaFacts& facts, bool leaf) {
  RegistryObject object;
  object.className = "IOMedia";
  object.id = objectId(device);
  auto& p = object.properties;
  p.emplace_back("Content Hint", quoted(facts.contentHint));
  p.emplace_back("Content", quoted(facts.content));
  // Ejectable also counts external disks, while Removable counts only the kernel flag and disk
  // images.
  p.emplace_back("Ejectable", yesNo(device.removable || device.isDiskImage() || facts.external));
  p.emplace_back("Removable", yesNo(device.removable || device.isDiskImage()));
  p.emplace_back("Whole", yesNo(device.isWhole()));
  p.emplace_back("Writable", yesNo(!device.readOnly));
  p.emplace_back("Leaf", yesNo(leaf));
  p.emplace_back("BSD Name", quoted(device.bsdName));
  p.emplace_back("BSD Major", std::to_string(device.major));
  p.emplace_back("BSD Minor", std::to_string(device.minor));
  p.emplace_back("BSD Unit", std::to_string(device.diskSequence));
  // Partition ID, Base and UUID exist only for partitions; a UUID is added only when one is known.
  if (!device.isWhole()) {
    p.emplace_back("Partition ID", std::to_string(device.partition));
    p.emplace_back("Base", std::to_string(device.startBytes));
    if (!facts.partitionUuid.empty()) p.emplace_back("UUID", quoted(facts.partitionUuid));
  }
  p.emplace_back("Size", std::to_string(device.sizeBytes));
  p.emplace_back("Preferred Block Size", std::to_string(device.logicalBlockSize));
  p.emplace_back("IOMediaIcon", "{\"IOBundleResourceFile\"=\"" + facts.icon + "\"}");
  p.emplace_back("IOBusyInterest", "\"IOCommand is not serializable\"");
  // Content, file system and label are then not known rather than absent.
  if (facts.unanswered) p.emplace_back(kNotAnsweringKey, yesNo(true));
  return object;
}

// Only whole disks become children of the root, and their partitions are found through
// PartitionsOf. described.at finds every name, because DescribeEveryMedia receives this same list
// and stores an entry under each device's bsdName.
RegistryObject mediaTree(const SystemPaths& paths) {
  RegistryObject root{"Root", "IORegistryEntry", 0x100000100, {}, {}};
  const std::vector<BlockDevice> devices = ListBlockDevices(paths);
  const std::map<std::string, MediaFacts> described = DescribeEveryMedia(paths, devices);
  for (const BlockDevice& disk : devices) {
    if (!disk.isWhole()) continue;
    const std::vector<BlockDevice> partitions = PartitionsOf(devices, disk);
    const MediaFacts& facts = described.at(disk.bsdName);
    RegistryObject media = mediaObject(disk, facts, partitions.empty());
    media.name = wholeDiskObjectName(disk, facts);
    if (!partitions.empty()) {
      const std::string scheme = schemeClass(facts.content);
      RegistryObject schemeObject{scheme, scheme, objectId(disk, 0x80), {}, {}};
      for (const BlockDevice& part : partitions) {
        RegistryObject partMedia = mediaObject(part, described.at(part.bsdName), true);
        const std::string number = std::to_string(part.partition);
        // For example, partition 2 is named "Untitled 2@2".
        partMedia.name = "Untitled " + number + "@" + number;
        schemeObject.children.push_back(std::move(partMedia));
      }
      media.children.push_back(std::move(schemeObject));
    }
    root.children.push_back(std::move(media));
  }
  return root;
}

// The serial number classes. The ten lines that a search for a model keeps
// around it reach no other disk's serial: six properties follow the serial.
RegistryObject serialTree(const SystemPaths& paths, bool ata) {
  RegistryObject root{"Root", "IORegistryEntry", 0x100000100, {}, {}};
  const std::string className = ata ? "ATADeviceNub" : "AppleAHCIDiskDriver";
  const std::vector<BlockDevice> devices = ListBlockDevices(paths);
  for (const BlockDevice& disk : devices) {
    // Partitions and disk images are skipped, as are disks that have no serial or use the other
    // transport.
    if (!disk.isWhole() || disk.isDiskImage()) continue;
    const MediaFacts facts = DescribeMedia(paths, disk, devices);
    if (facts.serial.empty() || facts.ataTransport != ata) continue;
    // Names are numbered by position among the disks kept: "ATADeviceNub@0", "ATADeviceNub@1" and
    // so on.
    RegistryObject object{className + "@" + std::to_string(root.children.size()),
                          className,
                          objectId(disk, 0xC0),
                          {},
                          {}};
    auto& p = object.properties;
    p.emplace_back(ata ? "device model" : "Model", quoted(facts.model));
    p.emplace_back(ata ? "device serial" : "Serial Number", quoted(facts.serial));
    p.emplace_back(ata ? "device revision" : "Revision", quoted(facts.revision));
    p.emplace_back("BSD Name", quoted(disk.bsdName));
    p.emplace_back("Size", std::to_string(disk.sizeBytes));
    p.emplace_back("Removable", yesNo(disk.removable));
    // Removable here is the kernel flag alone, while Ejectable also counts external disks.
    p.emplace_back("Ejectable", yesNo(disk.removable || facts.external));
    p.emplace_back("Writable", yesNo(!disk.readOnly));
    root.children.push_back(std::move(object));
  }
  return root;
}

}  // namespace

std::string FormatIoregClass(const SystemPaths& paths, std::string_view className) {
  RegistryObject root{"Root", "IORegistryEntry", 0x100000100, {}, {}};
  // An unknown class leaves the root without children, so only its header line is printed.
  if (className == "IOMedia")
    root = mediaTree(paths);
  else if (className == "ATADeviceNub")
    root = serialTree(paths, true);
  else if (className == "AppleAHCIDiskDriver")
    root = serialTree(paths, false);
  std::string out;
  render(root, "", true, out);
  return out;
}

}  // namespace platform
