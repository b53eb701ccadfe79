/*
 * Parses /proc/self/mountinfo text into MountEntry records and matches each to a listed block
 * device. ReadMountTable reads the file, up to 16 MiB, and hands it to ParseMountInfo.
 * MountedDevice matches a mount by device number first, then falls back to the kernel name that
 * SourceKernelName resolves from the source node under the configured dev root. FirstMountOf
 * rereads the table on each call and applies that same matching in table order.
 */
#include "platform/MountTable.h"

#include "platform/FileReading.h"

#include "base/Text.h"

#include <climits>
#include <cstdlib>

namespace platform {

std::string DecodeMountEscapes(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs a backslash and three more characters; a shorter tail is copied as it
    // stands.
    const bool escape = text[i] == '\\' && i + 3 < text.size();
    // Only three octal digits led by 0 to 3 form an escape, so the value is at most 0377.
    if (escape && text[i + 1] >= '0' && text[i + 1] <= '3' && text[i + 2] >= '0' &&
        text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
      const int value = (text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0');
      // Control characters and DEL keep their four written characters: "\012" stays as written,
      // while "\040" becomes a blank and i skips past the three digits.
      if (value >= 0x20 && value != 0x7F) {
        out += static_cast<char>(value);
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// A FUSE mount's type is "fuse" or "fuseblk", followed by ".subtype" where
// the mounting program named the file system it serves.
static std::string fileSystemOf(const std::string& fsType) {
  for (const std::string_view fuse : {"fuse.", "fuseblk."})
    if (fsType.size() > fuse.size() && fsType.compare(0, fuse.size(), fuse) == 0)
      return fsType.substr(fuse.size());
  return fsType;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> entries;
  for (const std::string& line : tovrin::Split(text, "\n")) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const std::vector<std::string> fields = tovrin::Split(line, " ");
    // The optional fields end at a "-" searched for from the seventh field on; a line with no "-",
    // or with no type and source after it, is skipped.
    size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (fields.size() < 7 || dash + 2 >= fields.size()) continue;
    MountEntry entry;
    const std::string& number = fields[2];
    // strtoul stops at the colon, so "8:1" gives major 8; the minor is parsed from the text after
    // the colon.
    entry.major = static_cast<unsigned>(std::strtoul(number.c_str(), nullptr, 10));
    entry.minor = static_cast<unsigned>(
        std::strtoul(number.substr(number.find(':') + 1).c_str(), nullptr, 10));
    entry.mountPoint = DecodeMountEscapes(fields[4]);
    entry.mountOptions = fields[5];
    entry.fsType = fields[dash + 1];
    entry.fileSystem = fileSystemOf(entry.fsType);
    entry.source = DecodeMountEscapes(fields[dash + 2]);
    // The super options may be absent, in which case the field stays empty.
    if (dash + 3 < fields.size()) entry.superOptions = fields[dash + 3];
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<MountEntry> ReadMountTable(const SystemPaths& paths) {
  const auto text = ReadTextFile(paths.mountInfo, 16 << 20);
  return text ? ParseMountInfo(*text) : std::vector<MountEntry>{};
}

static std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::optional<BlockDevice> MountedDevice(const SystemPaths& paths, const MountEntry& entry,
                                         const std::vector<BlockDevice>& devices) {
  for (const BlockDevice& device : devices)
    if (device.major == entry.major && device.minor == entry.minor) return device;
  // Anonymous device numbers (btrfs): follow the source node to its kernel name.
  const std::string kernelName = SourceKernelName(paths, entry.source);
  if (kernelName.empty()) return std::nullopt;
  for (const BlockDevice& device : devices)
    if (device.kernelName == kernelName) return device;
  return std::nullopt;
}

std::string SourceKernelName(const SystemPaths& paths, const std::string& source) {
  // A source outside /dev/ (tmpfs, a network share) gives ""; "/dev/mapper/x" is resolved as
  // devRoot followed by "/mapper/x".
  if (source.rfind("/dev/", 0) != 0) return "";
  char resolved[PATH_MAX];
  if (realpath((paths.devRoot + source.substr(4)).c_str(), resolved)) return baseName(resolved);
  // When the node cannot be resolved, the last component of the source path stands in.
  return baseName(source);
}

std::optional<MountEntry> FirstMountOf(const SystemPaths& paths, const BlockDevice& device,
                                       const std::vector<BlockDevice>& devices) {
  for (const MountEntry& entry : ReadMountTable(paths)) {
    const auto mounted = MountedDevice(paths, entry, devices);
    // The first entry in table order whose device has the same program name wins.
    if (mounted && mounted->bsdName == device.bsdName) return entry;
  }
  return std::nullopt;
}

}  // namespace platform
