/*
 * Maps the free clusters of a FAT12, FAT16 or FAT32 volume that starts at device byte 0.
 * readFatMap gets the layout from the boot sector through readGeometry and checks it against the
 * device size and the FAT size. It returns a map whose walkFree reads the chosen FAT again in
 * chunks on every call. fatEntry decodes each entry, and the byte range of each free cluster goes
 * to the joiner in ascending order.
 */
#include "FatReader.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace quorrel {

namespace {

// Volumes with at most this many clusters are read as FAT12; those with more and without the FAT32
// layout are read as FAT16.
constexpr std::uint64_t kMaxFat12Clusters = 4084;
constexpr std::size_t kEntriesPerChunk = 64 * 1024;  // even, so FAT12 chunks start on whole bytes

enum class FatKind { Fat12, Fat16, Fat32 };

struct FatGeometry {
  FatKind kind = FatKind::Fat12;
  std::uint64_t bytesPerSector = 0;
  std::uint64_t sectorsPerCluster = 0;
  std::uint64_t fatOffset = 0;   // byte offset of the FAT that is read
  std::uint64_t fatBytes = 0;    // size of one FAT
  std::uint64_t dataOffset = 0;  // byte offset of cluster 2
  std::uint64_t clusterCount = 0;
  std::uint64_t volumeBytes = 0;
};

[[noreturn]] void damagedFat(const std::string& what) {
  throw VolumeError("damaged FAT boot sector: " + what);
}

// Every check throws VolumeError through damagedFat, so a returned geometry has nonzero sectors,
// clusters and FAT size, and a data area that ends before the volume does.
FatGeometry readGeometry(ByteSpan boot) {
  FatGeometry g;
  g.bytesPerSector = le16(boot, 11);
  if (g.bytesPerSector < 512 || g.bytesPerSector > 4096 || !isPowerOfTwo(g.bytesPerSector))
    damagedFat("bytes per sector is " + std::to_string(g.bytesPerSector));
  g.sectorsPerCluster = u8(boot, 13);
  if (!isPowerOfTwo(g.sectorsPerCluster))
    damagedFat("sectors per cluster is " + std::to_string(g.sectorsPerCluster));
  const std::uint64_t reservedSectors = le16(boot, 14);
  if (reservedSectors == 0) damagedFat("no reserved sectors");
  const std::uint64_t fatCount = u8(boot, 16);
  if (fatCount == 0) damagedFat("no FAT");
  const std::uint64_t rootEntries = le16(boot, 17);
  const std::uint64_t totalSectors = le16(boot, 19) != 0 ? le16(boot, 19) : le32(boot, 32);
  const std::uint64_t fatSectors16 = le16(boot, 22);
  // A zero 16-bit FAT size marks the FAT32 layout, whose FAT size is in the 32-bit field and whose
  // fixed root directory must be empty.
  const bool fat32Layout = fatSectors16 == 0;
  const std::uint64_t fatSectors = fat32Layout ? le32(boot, 36) : fatSectors16;
  if (fatSectors == 0) damagedFat("the FAT has no sectors");
  if (fat32Layout && rootEntries != 0) damagedFat("a FAT32 volume with a fixed root directory");

  std::uint64_t activeFat = 0;
  if (fat32Layout) {
    const std::uint64_t flags = le16(boot, 40);
    if (flags & 0x80)  // mirroring off: only the active FAT is current
      activeFat = flags & 0x0F;
    if (activeFat >= fatCount)
      damagedFat("the active FAT " + std::to_string(activeFat) + " does not exist");
  }

  // The fixed root directory takes 32 bytes per entry, rounded up to whole sectors: 224 entries at
  // 512 bytes per sector are 7168 bytes, so 14 sectors.
  const std::uint64_t rootSectors = (rootEntries * 32 + g.bytesPerSector - 1) / g.bytesPerSector;
  // This is the sector where cluster 2 begins: 1 reserved sector + 2 FATs of 9 sectors + 14 root
  // sectors gives sector 33.
  const std::uint64_t dataSector = reservedSectors + fatCount * fatSectors + rootSectors;
  if (totalSectors <= dataSector) damagedFat("the volume ends before its data area");
  g.clusterCount = (totalSectors - dataSector) / g.sectorsPerCluster;
  if (g.clusterCount == 0) damagedFat("the volume has no clusters");
  g.kind = fat32Layout                           ? FatKind::Fat32
           : g.clusterCount <= kMaxFat12Clusters ? FatKind::Fat12
                                                 : FatKind::Fat16;
  if (g.kind == FatKind::Fat16 && g.clusterCount > 0xFFF4)
    damagedFat("too many clusters for FAT16");
  if (g.kind == FatKind::Fat32 && g.clusterCount > 0x0FFFFFF5)
    damagedFat("too many clusters for FAT32");

  g.fatOffset = (reservedSectors + activeFat * fatSectors) * g.bytesPerSector;
  g.fatBytes = fatSectors * g.bytesPerSector;
  g.dataOffset = dataSector * g.bytesPerSector;
  g.volumeBytes = totalSectors * g.bytesPerSector;
  return g;
}

// Bytes of FAT that hold the entries [0, entries).
std::uint64_t fatBytesFor(FatKind kind, std::uint64_t entries) {
  switch (kind) {
    case FatKind::Fat12:
      // An entry takes twelve bits, and the total is rounded up to a whole byte: 3 entries take
      // (9+1)/2 = 5 bytes.
      return (entries * 3 + 1) / 2;
    case FatKind::Fat16:
      return entries * 2;
    case FatKind::Fat32:
      return entries * 4;
  }
  return 0;
}

// Entry `index` of a chunk that begins on an even entry.
std::uint32_t fatEntry(FatKind kind, ByteSpan chunk, std::size_t index) {
  switch (kind) {
    case FatKind::Fat12: {
      // Two FAT12 entries share three bytes. Entry 5 starts at byte 7 and is the upper 12 bits of
      // the 16 bits read there; entry 4 starts at byte 6 and is the lower 12 bits.
      const std::uint16_t pair = le16(chunk, index * 3 / 2);
      return index % 2 == 0 ? pair & 0x0FFF : pair >> 4;
    }
    case FatKind::Fat16:
      return le16(chunk, index * 2);
    case FatKind::Fat32:
      return le32(chunk, index * 4) & 0x0FFFFFFF;
  }
  return 0;
}

// Hands on every free cluster (FAT entry 0), reading the FAT one chunk at a time.
void walkFreeClusters(Device& device, const FatGeometry& g, FreeRangeJoiner& free) {
  const std::uint64_t clusterBytes = g.sectorsPerCluster * g.bytesPerSector;
  // FAT entries 0 and 1 are reserved, so the FAT has two more entries than the volume has
  // clusters; they are read but skipped below.
  const std::uint64_t entries = g.clusterCount + 2;
  std::vector<std::uint8_t> chunk;
  for (std::uint64_t first = 0; first < entries; first += kEntriesPerChunk) {
    const std::uint64_t count = std::min<std::uint64_t>(kEntriesPerChunk, entries - first);
    chunk.resize(static_cast<std::size_t>(fatBytesFor(g.kind, count)));
    // A chunk's byte offset is exact even for FAT12, because first is always a multiple of 65536:
    // entry 65536 begins at byte 98304.
    device.read(g.fatOffset + fatBytesFor(g.kind, first), chunk);
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint64_t cluster = first + i;
      if (cluster >= 2 && fatEntry(g.kind, chunk, static_cast<std::size_t>(i)) == 0)
        free.add(g.dataOffset + (cluster - 2) * clusterBytes, clusterBytes);
    }
  }
}

}  // namespace

bool looksLikeFat(ByteSpan boot) {
  if (boot.size() < 512) return false;
  const bool jump = boot[0] == 0xE9 || (boot[0] == 0xEB && boot[2] == 0x90);
  const bool signature = boot[510] == 0x55 && boot[511] == 0xAA;
  const auto text = [&](std::size_t at) {
    return std::string_view(reinterpret_cast<const char*>(boot.data()) + at, 3) == "FAT";
  };
  return jump && (signature || text(54) || text(82));
}

VolumeMap readFatMap(Device& device, ByteSpan bootSector) {
  const FatGeometry g = readGeometry(bootSector);
  if (!device.holds(0, g.volumeBytes))
    throw VolumeError("the FAT volume is " + std::to_string(g.volumeBytes) +
                      " bytes but the device holds only " + std::to_string(device.size()));
  // The FAT must hold an entry for every cluster plus the two reserved ones, or the walk would
  // read past it.
  if (fatBytesFor(g.kind, g.clusterCount + 2) > g.fatBytes)
    damagedFat("the FAT is too small for " + std::to_string(g.clusterCount) + " clusters");

  VolumeMap map;
  map.blockSize = g.sectorsPerCluster * g.bytesPerSector;
  map.totalBlocks = g.clusterCount;
  // The closure keeps a reference to device, which must outlive the map, and its own copy of the
  // geometry.
  map.walkFree = [&device, g](FreeRangeJoiner& free) { walkFreeClusters(device, g, free); };
  return map;
}

}  // namespace quorrel
