// Reads what udev would tell about a device straight from its node, for
// systems without a udev database: the partition table and the kind and
// label of the file system, through libblkid (util-linux, where udev gets
// these values itself). Opens the node read-only; gives nothing when the
// node cannot be read (an ordinary user usually may not).
//
// Values use udev's spelling: scheme "dos"/"gpt", an MBR type as "0xc", a
// GPT type or identifier as a lower-case GUID; file systems as "vfat"
// (version "FAT12"/"FAT16"/"FAT32"), "ntfs", "exfat", "hfsplus", "hfs",
// "ext2"/"ext3"/"ext4".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct PartitionEntry {
  unsigned number = 0;
  std::string type;
  std::string uuid;  // GPT only
};

struct PartitionTable {
  std::string scheme;
  std::vector<PartitionEntry> entries;
};

struct FileSystemKind {
  std::string type;
  std::string version;
  std::string label;
};

// The table a whole disk's node holds; nothing for a disk without one (a
// FAT boot sector is no table).
std::optional<PartitionTable> ReadPartitionTable(const std::string& node);
// The one file system a node holds; nothing where none, or more than one
// kind, is found.
std::optional<FileSystemKind> ProbeFileSystem(const std::string& node);
// The UUID of the node's file system as "uuid:...", else that of its
// partition table as "ptuuid:..."; "" when it holds neither or cannot be read.
std::string ProbeIdentity(const std::string& node);

}  // namespace platform
