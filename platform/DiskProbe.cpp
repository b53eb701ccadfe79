/*
 * Reads a device node's file-system superblock, partition table or identifying UUID through
 * libblkid. Each function opens its own probe, held by a unique_ptr that frees it on every return
 * path. ProbeFileSystem and ProbeIdentity set superblock and partition options, run a safe probe
 * and then look up named values. ReadPartitionTable walks the partition list instead. A node that
 * cannot be opened or probed gives an empty result, never an error.
 */
#include "platform/DiskProbe.h"

#include <blkid/blkid.h>

#include <cstdio>
#include <memory>

namespace platform {

namespace {

// Deleter that lets the unique_ptr call blkid_free_probe; unique_ptr never calls a deleter on a
// null pointer, so a failed open frees nothing.
struct ProbeFree {
  void operator()(blkid_probe probe) const { blkid_free_probe(probe); }
};
using Probe = std::unique_ptr<std::remove_pointer_t<blkid_probe>, ProbeFree>;

// Gives a null Probe when the node cannot be opened, and every caller tests for that before use.
Probe openProbe(const std::string& node) {
  return Probe(blkid_new_probe_from_filename(node.c_str()));
}

// Gives "" both when the name is not found and when libblkid returns no value, so callers treat ""
// as absent.
std::string valueOf(blkid_probe probe, const char* name) {
  const char* value = nullptr;
  return blkid_probe_lookup_value(probe, name, &value, nullptr) == 0 && value ? value : "";
}

std::string text(const char* value) { return value ? value : ""; }

}  // namespace

std::optional<FileSystemKind> ProbeFileSystem(const std::string& node) {
  const Probe probe = openProbe(node);
  if (!probe) return std::nullopt;
  blkid_probe_enable_superblocks(probe.get(), 1);
  blkid_probe_set_superblocks_flags(probe.get(),
                                    BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION | BLKID_SUBLKS_LABEL);
  // Partition probing is off, so only a file-system superblock can satisfy this probe.
  blkid_probe_enable_partitions(probe.get(), 0);
  // 1: nothing found; -2: signatures of several kinds, which udev leaves unnamed too.
  if (blkid_do_safeprobe(probe.get()) != 0) return std::nullopt;
  FileSystemKind kind{valueOf(probe.get(), "TYPE"), valueOf(probe.get(), "VERSION"),
                      valueOf(probe.get(), "LABEL")};
  // A successful probe without a TYPE value still counts as no file system.
  if (kind.type.empty()) return std::nullopt;
  return kind;
}

std::optional<PartitionTable> ReadPartitionTable(const std::string& node) {
  const Probe probe = openProbe(node);
  if (!probe) return std::nullopt;
  const blkid_partlist list = blkid_probe_get_partitions(probe.get());
  const blkid_parttable table = list ? blkid_partlist_get_table(list) : nullptr;
  if (!table) return std::nullopt;
  PartitionTable result{text(blkid_parttable_get_type(table)), {}};
  const int count = blkid_partlist_numof_partitions(list);
  for (int i = 0; i < count; ++i) {
    const blkid_partition partition = blkid_partlist_get_partition(list, i);
    // Indices for which libblkid gives no partition are skipped.
    if (!partition) continue;
    PartitionEntry entry;
    entry.number = static_cast<unsigned>(blkid_partition_get_partno(partition));
    // GPT partitions carry a type string, while MBR ones have only a number, written as unpadded
    // lower-case hex; for example, type 12 becomes "0xc".
    if (const char* guid = blkid_partition_get_type_string(partition); guid && *guid) {
      entry.type = guid;
    } else {
      char number[8];
      std::snprintf(number, sizeof number, "0x%x",
                    static_cast<unsigned>(blkid_partition_get_type(partition)));
      entry.type = number;
    }
    // Only GPT entries keep a UUID; entries of other schemes leave it empty.
    if (result.scheme == "gpt") entry.uuid = text(blkid_partition_get_uuid(partition));
    result.entries.push_back(std::move(entry));
  }
  return result;
}

std::string ProbeIdentity(const std::string& node) {
  const Probe probe = openProbe(node);
  if (!probe) return {};
  blkid_probe_enable_superblocks(probe.get(), 1);
  blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_UUID);
  // Partition probing is on here, so a disk without a file system can still give its table's
  // PTUUID.
  blkid_probe_enable_partitions(probe.get(), 1);
  if (blkid_do_safeprobe(probe.get()) != 0) return {};
  // The file-system UUID is tried before PTUUID, and the first non-empty one is returned with its
  // prefix, such as "uuid:" followed by the value.
  for (const auto& [key, kind] : {std::pair{"UUID", "uuid:"}, {"PTUUID", "ptuuid:"}})
    if (const std::string value = valueOf(probe.get(), key); !value.empty()) return kind + value;
  return {};
}

}  // namespace platform
