#include "platform/DfOutput.h"

#include "platform/MountTable.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <set>

namespace platform {

namespace {

constexpr uint64_t kOutputBlock = 512;

// df's "dummy" file systems, never preferred to a real one on the same path.
bool isDummy(const MountEntry& entry) {
  static const std::set<std::string> kDummyTypes = {
      "autofs", "proc",       "subfs", "debugfs", "devpts", "fusectl", "fuse.portal",
      "mqueue", "rpc_pipefs", "sysfs", "devfs",   "kernfs", "ignore",  "none"};
  return kDummyTypes.count(entry.fsType) != 0;
}

// Text df prints as it is: printable ASCII, no escape.
bool printsAsItIs(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
}

// The mount df reports for a file: the longest mount point that holds the
// file's real path, a later one of equal length winning unless it is a dummy
// and the earlier one is not; it must hold the file's device.
std::optional<MountEntry> mountOf(const std::string& file, const struct stat& fileStatus) {
  char resolvedPath[PATH_MAX];
  if (!realpath(file.c_str(), resolvedPath) || resolvedPath[0] != '/') return std::nullopt;
  const std::string resolved = resolvedPath;
  const std::vector<MountEntry> mounts = ReadMountTable(SystemPaths{});
  const MountEntry* best = nullptr;
  for (const MountEntry& entry : mounts) {
    if (entry.fsType == "lofs" || (best && !isDummy(*best) && isDummy(entry))) continue;
    const std::string& dir = entry.mountPoint;
    const bool holds = dir.size() <= resolved.size() &&
                       (dir.size() == 1 || ((dir.size() == resolved.size() || resolved[dir.size()] == '/') &&
                                            resolved.compare(0, dir.size(), dir) == 0));
    if (holds && (!best || best->mountPoint.size() <= dir.size())) best = &entry;
  }
  struct stat mountStatus {};
  if (!best || stat(best->mountPoint.c_str(), &mountStatus) != 0 ||
      mountStatus.st_dev != fileStatus.st_dev)
    return std::nullopt;
  return *best;
}

// A count of `unit`-byte blocks in 512-byte blocks, rounded up as df rounds.
std::optional<uint64_t> inOutputBlocks(uint64_t count, uint64_t unit) {
  if (unit % kOutputBlock == 0) {
    const unsigned __int128 blocks = static_cast<unsigned __int128>(count) * (unit / kOutputBlock);
    if (blocks > UINT64_MAX - 2) return std::nullopt;
    return static_cast<uint64_t>(blocks);
  }
  if (kOutputBlock % unit != 0) return std::nullopt;
  const uint64_t per = kOutputBlock / unit;
  return count / per + (count % per != 0);
}

std::string padded(const std::string& cell, size_t width, bool left) {
  const std::string blanks(width > cell.size() ? width - cell.size() : 0, ' ');
  return left ? cell + blanks : blanks + cell;
}

}  // namespace

std::optional<std::string> FormatDf(const std::string& file) {
  struct stat fileStatus {};
  if (file.empty() || file[0] == '-' || stat(file.c_str(), &fileStatus) != 0 ||
      S_ISBLK(fileStatus.st_mode) || S_ISCHR(fileStatus.st_mode))
    return std::nullopt;
  const auto mount = mountOf(file, fileStatus);
  struct statvfs usage {};
  if (!mount || !printsAsItIs(mount->source) || !printsAsItIs(mount->mountPoint) ||
      statvfs(file.c_str(), &usage) != 0)
    return std::nullopt;

  const uint64_t unit = usage.f_frsize ? usage.f_frsize : usage.f_bsize;
  const uint64_t total = usage.f_blocks, free = usage.f_bfree, available = usage.f_bavail;
  // Counts above the top bit are negative to df; it prints those otherwise.
  if (total < free || (available >> 63) != 0 || total - free > UINT64_MAX / 100) return std::nullopt;
  const uint64_t used = total - free;
  const auto size = inOutputBlocks(total, unit), usedBlocks = inOutputBlocks(used, unit),
             availableBlocks = inOutputBlocks(available, unit);
  if (!size || !usedBlocks || !availableBlocks) return std::nullopt;
  std::string percent = "-";
  if (used + available != 0)
    percent = std::to_string(used * 100 / (used + available) + (used * 100 % (used + available) != 0)) + "%";

  // df's columns: their least widths, then as wide as their widest cell; the
  // first and last are left-aligned, the last not padded.
  const std::array<std::array<std::string, 6>, 2> rows = {
      {{"Filesystem", "512B-blocks", "Used", "Available", "Use%", "Mounted on"},
       {mount->source, std::to_string(*size), std::to_string(*usedBlocks),
        std::to_string(*availableBlocks), percent, mount->mountPoint}}};
  std::array<size_t, 6> widths = {14, 5, 5, 5, 4, 0};
  for (const auto& row : rows)
    for (size_t column = 0; column < row.size(); ++column)
      widths[column] = std::max(widths[column], row[column].size());
  std::string out;
  for (const auto& row : rows) {
    for (size_t column = 0; column + 1 < row.size(); ++column)
      out += padded(row[column], widths[column], column == 0) + " ";
    out += row.back() + "\n";
  }
  return out;
}

}  // namespace platform
