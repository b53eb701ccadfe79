/*
 * Gathers what is known about one block device into a MediaFacts value. The maker, serial and
 * transport come from the whole disk's sysfs folder and udev record. The partition scheme,
 * partition type and file system come from udev when it keeps a record for the device, or
 * otherwise from probing the device and disk nodes. Answers are cached in one process-wide
 * BurstAnswers, keyed by the system paths and the device's identifying fields, and never when
 * marked unanswered. DescribeEveryMedia describes the uncached devices concurrently, and the name
 * mappers turn udev's spellings into the names the formatters print.
 */
#include "platform/MediaFacts.h"

#include "platform/FileReading.h"
#include "platform/MountTable.h"
#include "platform/NodeContent.h"
#include "platform/UdevDatabase.h"

#include "platform/BurstAnswers.h"
#include "base/Text.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <optional>

namespace platform {

// Keeps letters, digits, bytes from 0x80 up and a few punctuation marks. Each run of other
// characters becomes one space, and the ends are trimmed; for example, "WDC\tWD10 " gives "WDC
// WD10".
std::string CleanDeviceText(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      static_cast<unsigned char>(c) >= 0x80 ||
                      std::strchr("-_.,:+/()@#&%", c) != nullptr;
    if (keep)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  return tovrin::Trim(out);
}

// An unknown scheme passes through unchanged, and "" stays "".
std::string SchemeName(const std::string& udevScheme) {
  if (udevScheme == "dos") return "FDisk_partition_scheme";
  if (udevScheme == "gpt") return "GUID_partition_scheme";
  if (udevScheme == "mac") return "Apple_partition_scheme";
  return udevScheme;
}

std::string PartitionTypeName(const std::string& udevType) {
  // Only udev's "0x…" MBR spelling is mapped by number; anything else is upper-cased.
  if (udevType.rfind("0x", 0) != 0)
    return tovrin::Uppercase(udevType);  // a GPT GUID or an Apple map type name
  // An unlisted type is rewritten as two-digit upper-case hex: "0xc" maps to DOS_FAT_32, while
  // "0x5" becomes "0x05".
  const unsigned long type = std::strtoul(udevType.c_str() + 2, nullptr, 16);
  switch (type) {
    case 0x01:
      return "DOS_FAT_12";
    case 0x04:
    case 0x06:
    case 0x0E:
      return "DOS_FAT_16";
    case 0x0B:
    case 0x0C:
      return "DOS_FAT_32";
    case 0x07:
      return "Windows_NTFS";
    case 0x82:
      return "Linux_Swap";
    case 0x83:
      return "Linux";
    case 0xAB:
      return "Apple_Boot";
    case 0xAF:
      return "Apple_HFS";
    case 0xEF:
      return "EFI";
  }
  char text[8];
  std::snprintf(text, sizeof text, "0x%02lX", type);
  return text;
}

namespace {

std::string property(const UdevProperties& udev, const std::string& key) {
  const auto found = udev.find(key);
  return found == udev.end() ? "" : found->second;
}

// Finds a partition's whole disk by diskKernelName; a whole disk, or a disk missing from the list,
// falls back to the device itself.
const BlockDevice& diskOf(const BlockDevice& device, const std::vector<BlockDevice>& devices) {
  for (const BlockDevice& candidate : devices)
    if (candidate.isWhole() && candidate.kernelName == device.diskKernelName) return candidate;
  return device;
}

// Resolving links exposes the bus segments ("/ata", "/usb", "/firewire") of the real sysfs path;
// if resolution fails, the unresolved folder is searched.
std::string resolvedSysfsPath(const BlockDevice& disk) {
  char resolved[PATH_MAX];
  return realpath(disk.sysfsFolder.c_str(), resolved) ? resolved : disk.sysfsFolder;
}

void describeDisk(const BlockDevice& disk, const UdevProperties& udev, MediaFacts& facts) {
  const std::string device = disk.sysfsFolder + "/device/";
  // A vendor names the maker only beside a model (SCSI-style disks); ATA disks
  // report "ATA" there, virtual disks a bus vendor number.
  std::string model = ReadAttribute(device + "model");
  std::string vendor = model.empty() ? "" : ReadAttribute(device + "vendor");
  if (tovrin::eqNoCase(vendor, "ATA")) vendor.clear();
  if (model.empty()) model = ReadAttribute(device + "name");  // memory cards
  // The model is taken from sysfs model, then sysfs name, then udev's encoded model, each used
  // only when the one before is empty.
  if (model.empty()) model = DecodeUdevEscapes(property(udev, "ID_MODEL_ENC"));
  facts.model = CleanDeviceText(vendor.empty() ? model : vendor + " " + model);
  if (facts.model.empty()) facts.model = "Disk";

  // The serial is udev's short serial first, then the two sysfs serial files, and the result is
  // cleaned.
  facts.serial = property(udev, "ID_SERIAL_SHORT");
  if (facts.serial.empty()) facts.serial = ReadAttribute(device + "serial");
  if (facts.serial.empty()) facts.serial = ReadAttribute(disk.sysfsFolder + "/serial");
  facts.serial = CleanDeviceText(facts.serial);
  facts.revision = ReadAttribute(device + "rev");
  if (facts.revision.empty()) facts.revision = property(udev, "ID_REVISION");
  facts.revision = CleanDeviceText(facts.revision);

  const std::string bus = property(udev, "ID_BUS");
  const std::string path = resolvedSysfsPath(disk);
  // ATA when udev names that bus or the resolved path passes through "/ata"; external for a USB or
  // FireWire bus or path.
  facts.ataTransport = bus == "ata" || path.find("/ata") != std::string::npos;
  facts.external = bus == "usb" || bus == "ieee1394" || path.find("/usb") != std::string::npos ||
                   path.find("/firewire") != std::string::npos;
  facts.optical = disk.kernelName.rfind("sr", 0) == 0 || property(udev, "ID_CDROM") == "1";
  // Icon precedence: optical first, then removable media or a disk image, then external, then
  // internal.
  facts.icon = facts.optical                          ? "CD.icns"
               : disk.isDiskImage() || disk.removable ? "Removable.icns"
               : facts.external                       ? "External.icns"
                                                      : "Internal.icns";
}

// Partition table and file system, from udev's record when it keeps one,
// else from the device itself.
void describeContent(const SystemPaths& paths, const BlockDevice& device, const BlockDevice& disk,
                     const UdevProperties& udev, MediaFacts& facts) {
  std::string scheme, type;
  if (!udev.empty()) {
    facts.fsType = property(udev, "ID_FS_TYPE");
    facts.fsVersion = property(udev, "ID_FS_VERSION");
    const std::string encodedLabel = property(udev, "ID_FS_LABEL_ENC");
    facts.label = CleanDeviceText(encodedLabel.empty() ? property(udev, "ID_FS_LABEL")
                                                       : DecodeUdevEscapes(encodedLabel));
    // A whole disk reads its table type, and a partition reads the scheme of its table entry.
    scheme = property(udev, device.isWhole() ? "ID_PART_TABLE_TYPE" : "ID_PART_ENTRY_SCHEME");
    type = property(udev, "ID_PART_ENTRY_TYPE");
    if (scheme == "gpt") facts.partitionUuid = tovrin::Uppercase(property(udev, "ID_PART_ENTRY_UUID"));
  } else {
    // Without a udev record, the device's own node is probed, along with the disk's node and
    // sequence.
    const std::string diskNode = DeviceNodePath(paths, disk);
    const ProbedContent own = ProbeNodeContent(DeviceNodePath(paths, device), diskNode, disk.diskSequence);
    if (const auto& kind = own.content.fileSystem) {
      facts.fsType = kind->type;
      facts.fsVersion = kind->version;
      facts.label = CleanDeviceText(kind->label);
    }
    // A whole disk reuses its own probe result instead of probing the same node twice.
    const ProbedContent ofDisk = device.isWhole() ? own : ProbeNodeContent(diskNode, diskNode, disk.diskSequence);
    // The facts are unanswered when either probe got an answer from no source.
    facts.unanswered = own.source == tovrin::ProbeSource::None || ofDisk.source == tovrin::ProbeSource::None;
    // A whole disk that holds a file system directly is treated as unpartitioned, so any table
    // found on it is ignored.
    const bool unpartitioned = device.isWhole() && !facts.fsType.empty();
    if (const auto& table = ofDisk.content.table; table && !unpartitioned) {
      scheme = table->scheme;
      for (const PartitionEntry& entry : table->entries) {
        // Keeps the type and UUID of the entry whose number matches the device's partition; if
        // several match, the last one wins.
        if (entry.number != device.partition) continue;
        type = entry.type;
        facts.partitionUuid = tovrin::Uppercase(entry.uuid);
      }
    }
  }
  // A whole disk reports only its scheme and never a partition UUID. A partition reports its
  // mapped type as both content and hint, or "" when no type is known.
  if (device.isWhole()) {
    facts.content = SchemeName(scheme);
    facts.partitionUuid.clear();
  } else {
    facts.content = facts.contentHint = type.empty() ? "" : PartitionTypeName(type);
  }
}

}  // namespace

namespace {

// The answers kept while a OneLookAtTheMedia lives, by what names one device
// on one system: a device detached and another attached gets a new sequence
// number, so a new key.
BurstAnswers<MediaFacts>& keptAnswers() {
  static BurstAnswers<MediaFacts> kept;
  return kept;
}

// Joins the four system paths with the kernel name, BSD name, size and loop backing file, so a
// device seen under other roots or with a new size is described afresh.
std::string answerKey(const SystemPaths& paths, const BlockDevice& device) {
  return paths.sysfsRoot + '\n' + paths.devRoot + '\n' + paths.udevData + '\n' + paths.mountInfo +
         '\n' + device.kernelName + '\n' + device.bsdName + '\n' + std::to_string(device.sizeBytes) +
         '\n' + device.loopBackingFile;
}

MediaFacts describeNow(const SystemPaths& paths, const BlockDevice& device,
                       const std::vector<BlockDevice>& devices) {
  MediaFacts facts;
  const BlockDevice& disk = diskOf(device, devices);
  describeDisk(disk, ReadUdevProperties(paths, disk.major, disk.minor), facts);
  describeContent(paths, device, disk, ReadUdevProperties(paths, device.major, device.minor),
                  facts);
  // The mount table's type is used only when no other source named a file system.
  if (facts.fsType.empty()) {
    if (const auto mount = FirstMountOf(paths, device, devices)) facts.fsType = mount->fileSystem;
  }
  return facts;
}

}  // namespace

// Keeping answers is confined to the lifetime of this object, between beginBurst and endBurst.
OneLookAtTheMedia::OneLookAtTheMedia() { keptAnswers().beginBurst(); }

OneLookAtTheMedia::~OneLookAtTheMedia() { keptAnswers().endBurst(); }

MediaFacts DescribeMedia(const SystemPaths& paths, const BlockDevice& device,
                         const std::vector<BlockDevice>& devices) {
  const std::string key = answerKey(paths, device);
  // A kept answer is returned without reading anything.
  if (std::optional<MediaFacts> kept = keptAnswers().find(key)) return std::move(*kept);
  MediaFacts facts = describeNow(paths, device, devices);
  // A device that did not answer in time is asked again at the next question.
  if (!facts.unanswered) keptAnswers().keep(key, facts);
  return facts;
}

// True when udev keeps a record for the device or its node can be opened, so that one of
// describeContent's sources is available.
bool ContentKnownToAccount(const SystemPaths& paths, const BlockDevice& device) {
  return !ReadUdevProperties(paths, device.major, device.minor).empty() ||
         CanRead(DeviceNodePath(paths, device));
}

bool MountedFileSystemHidden(const SystemPaths& paths, const BlockDevice& device,
                             const std::vector<BlockDevice>& devices) {
  // A file system counts as hidden only when neither source is available and the type left (from
  // the mount table or nothing) is absent or a FUSE type.
  if (ContentKnownToAccount(paths, device)) return false;
  const std::string fsType = DescribeMedia(paths, device, devices).fsType;
  return fsType.empty() || fsType == "fuse" || fsType == "fuseblk";
}

bool MediaAnswersNow(const SystemPaths& paths, const BlockDevice& device,
                     const std::vector<BlockDevice>& devices) {
  if (!ReadUdevProperties(paths, device.major, device.minor).empty()) return true;
  const BlockDevice& disk = diskOf(device, devices);
  const std::string diskNode = DeviceNodePath(paths, disk);
  // Probes without waiting; a node answers when the probe reports any source.
  const auto answers = [&](const std::string& node) {
    return ProbeNodeContentWithoutWaiting(node, diskNode, disk.diskSequence).source !=
           tovrin::ProbeSource::None;
  };
  const bool own = answers(DeviceNodePath(paths, device));
  // own is probed first, so both probes run for a partition whatever the first result; a partition
  // needs its disk's node to answer too.
  return (device.isWhole() || answers(diskNode)) && own;
}

std::map<std::string, MediaFacts> DescribeEveryMedia(const SystemPaths& paths,
                                                     const std::vector<BlockDevice>& devices) {
  std::map<std::string, MediaFacts> facts;
  // The lambdas capture the device by reference into devices; every future is drained below before
  // the function returns, so the references stay valid.
  std::vector<std::pair<std::string, std::future<MediaFacts>>> described;
  for (const BlockDevice& device : devices) {
    if (std::optional<MediaFacts> kept = keptAnswers().find(answerKey(paths, device))) {
      facts[device.bsdName] = std::move(*kept);
      continue;
    }
    // Where no thread can be started, the device is described when its answer is taken.
    described.emplace_back(device.bsdName,
                           std::async(std::launch::async | std::launch::deferred,
                                      [&paths, &device, &devices] {
                                        return DescribeMedia(paths, device, devices);
                                      }));
  }
  // get blocks until each answer is ready, and deferred tasks run here on the calling thread; a
  // repeated bsdName keeps the last answer.
  for (auto& [name, answer] : described) facts[name] = answer.get();
  return facts;
}

}  // namespace platform
