#include "platform/DiskProbe.h"

#include "platform/FileReading.h"

#include <cstdint>
#include <cstdio>

namespace platform {

namespace {

uint32_t le(const std::string& b, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(b[at + i]);
  return static_cast<uint32_t>(value);
}
uint64_t le64(const std::string& b, size_t at) {
  return le(b, at, 4) | (uint64_t(le(b, at + 4, 4)) << 32);
}
uint32_t be(const std::string& b, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<unsigned char>(b[at + i]);
  return value;
}

bool hasBootSignature(const std::string& sector) {
  return static_cast<unsigned char>(sector[510]) == 0x55 &&
         static_cast<unsigned char>(sector[511]) == 0xAA;
}

// GUIDs are stored with their first three groups little-endian.
std::string formatGuid(const std::string& b, size_t at) {
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%04x%08x", le(b, at, 4), le(b, at + 4, 2),
                le(b, at + 6, 2), be(b, at + 8, 2), be(b, at + 10, 2), be(b, at + 12, 4));
  return text;
}

std::optional<FileSystemKind> probeFat(const std::string& b) {
  const unsigned char jump = static_cast<unsigned char>(b[0]);
  if (!hasBootSignature(b) || (jump != 0xEB && jump != 0xE9)) return std::nullopt;
  const uint32_t bytesPerSector = le(b, 11, 2), perCluster = static_cast<unsigned char>(b[13]);
  const uint32_t reserved = le(b, 14, 2), fats = static_cast<unsigned char>(b[16]),
                 rootEntries = le(b, 17, 2);
  // A 16-bit FAT size of 0 is the FAT32 layout (its size follows in the extended
  // boot record), whatever the cluster count: Linux and Quorrel read it so.
  const bool fat32Layout = le(b, 22, 2) == 0;
  const uint32_t fatSize = fat32Layout ? le(b, 36, 4) : le(b, 22, 2);
  const uint32_t total = le(b, 19, 2) ? le(b, 19, 2) : le(b, 32, 4);
  const bool sectorOk = bytesPerSector == 512 || bytesPerSector == 1024 || bytesPerSector == 2048 ||
                        bytesPerSector == 4096;
  if (!sectorOk || perCluster == 0 || (perCluster & (perCluster - 1)) || reserved == 0 ||
      fats == 0 || fatSize == 0 || total == 0)
    return std::nullopt;
  const uint64_t rootSectors = (rootEntries * 32ull + bytesPerSector - 1) / bytesPerSector;
  const uint64_t metadata = reserved + uint64_t(fats) * fatSize + rootSectors;
  if (metadata >= total) return std::nullopt;
  const uint64_t clusters = (total - metadata) / perCluster;
  return FileSystemKind{"vfat", fat32Layout ? "FAT32" : clusters < 4085 ? "FAT12" : "FAT16", false};
}

std::optional<FileSystemKind> probeAt1024(const std::string& b) {
  const std::string signature = b.substr(1024, 2);
  if (signature == "H+" || signature == "HX")
    return FileSystemKind{"hfsplus", "", (be(b, 1028, 4) & 0x2000) != 0};
  if (signature == "BD")
    return FileSystemKind{b.substr(1024 + 0x7C, 2) == "H+" ? "hfsplus" : "hfs", "", false};
  if (le(b, 1024 + 56, 2) == 0xEF53) {
    const uint32_t compat = le(b, 1024 + 0x5C, 4), incompat = le(b, 1024 + 0x60, 4);
    const char* type = (incompat & 0x2C0) ? "ext4" : (compat & 0x4) ? "ext3" : "ext2";
    return FileSystemKind{type, "", false};
  }
  return std::nullopt;
}

}  // namespace

std::optional<FileSystemKind> ProbeFileSystem(const std::string& node) {
  const auto b = ReadBytes(node, 0, 4096);
  if (!b) return std::nullopt;
  if (b->compare(3, 8, "NTFS    ") == 0) return FileSystemKind{"ntfs", "", false};
  if (b->compare(3, 8, "EXFAT   ") == 0) return FileSystemKind{"exfat", "", false};
  if (auto fat = probeFat(*b)) return fat;
  return probeAt1024(*b);
}

static std::optional<PartitionTable> readGpt(const std::string& node, unsigned blockSize) {
  const auto header = ReadBytes(node, blockSize, 92);
  if (!header || header->compare(0, 8, "EFI PART") != 0) return std::nullopt;
  const uint64_t entriesAt = le64(*header, 72);
  const uint32_t count = le(*header, 80, 4), entrySize = le(*header, 84, 4);
  if (count == 0 || count > 1024 || entrySize < 128 || entrySize > 4096 || entrySize % 8)
    return std::nullopt;
  const auto entries = ReadBytes(node, entriesAt * blockSize, size_t(count) * entrySize);
  if (!entries) return std::nullopt;
  PartitionTable table{"gpt", {}};
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = size_t(i) * entrySize;
    if (entries->find_first_not_of('\0', at) >= at + 16) continue;  // unused entry
    table.entries.push_back({i + 1, formatGuid(*entries, at), formatGuid(*entries, at + 16)});
  }
  return table;
}

std::optional<PartitionTable> ReadPartitionTable(const std::string& node, unsigned blockSize) {
  const auto mbr = ReadBytes(node, 0, 512);
  if (!mbr || !hasBootSignature(*mbr) || probeFat(*mbr)) return std::nullopt;
  PartitionTable table{"dos", {}};
  for (unsigned i = 0; i < 4; ++i) {
    const size_t at = 446 + 16 * i;
    const unsigned char status = static_cast<unsigned char>((*mbr)[at]);
    const unsigned char type = static_cast<unsigned char>((*mbr)[at + 4]);
    if (status != 0x00 && status != 0x80) return std::nullopt;  // boot code, not a table
    if (type == 0xEE) return readGpt(node, blockSize);
    if (type == 0 || le(*mbr, at + 12, 4) == 0) continue;
    char text[8];
    std::snprintf(text, sizeof text, "0x%x", type);
    table.entries.push_back({i + 1, text, ""});
  }
  return table;
}

}  // namespace platform
