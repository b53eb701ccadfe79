// The three device lists of the main window, worked out from one copy of the
// drive list's values:
//   list 0 "Recover"  the mounted volumes formatted FAT ("msdos") or HFS
//                     ("applehfs");
//   list 1 "Salvage"  the whole disks of non-zero size, with " (Not Mounted)"
//                     when the mount table names no partition of the disk;
//   list 2 "Explore"  the rows of list 0, then every whole disk and partition
//                     of non-zero size that is not mounted.
// A row's text is everything its device's row shows, its name first (the
// volume, the image file, the disk's model), so that typing selects by what
// the user sees. Each part of a list is in the order of the kernel's nodes
// ("/dev/loop2" before "/dev/loop10" before "/dev/sda"), so a device that
// comes or goes moves no other row against the rest.
// The copy holds values, not records: the drive list may change while the
// slow queries (volume formats, the mount table) run, and the lists are then
// still made from one state of it and applied at once.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/TypeValue.h"

namespace DeviceLists {

inline constexpr int kListCount = 3;

struct DriveValues {
  std::string name;     // the record's own name, for the format query
  std::string bsdName;  // "BSD Name"
  std::string mounted;  // "Mounted"
  std::string whole;    // "Whole"
  std::string rowText;  // what the device's row shows
  double size = 0;      // numeric value of "Size"
  std::string format;  // the mounted volume's format, once asked
  std::string node;    // the kernel's node ("/dev/sdb1"); "" when not known
  // Mounted, of no format the lists know, and its file system hidden from
  // this account (its device cannot be read by it), once asked.
  bool formatHidden = false;
};

struct Row {
  std::string bsdName;
  std::string text;
  bool operator==(const Row&) const = default;
};

using Lists = std::array<std::vector<Row>, kListCount>;

// The values of every record, in the list's order; nothing yields.
std::vector<DriveValues> Snapshot(const gTypeValueArray& drives);
bool IsMounted(const DriveValues& drive);

// Asks the format of every mounted volume (the query may yield), and of a
// volume of no format the lists know, whether its format is hidden from this account.
void AskVolumeFormats(std::vector<DriveValues>& drives,
                      const std::function<std::string(const std::string&)>& formatOf,
                      const std::function<bool(const std::string&)>& formatHiddenOf);

// Why the Recover list leaves out mounted volumes whose format this account
// cannot tell, one sentence each; "" when it leaves none out so.
std::string WhyVolumesLeftOut(const std::vector<DriveValues>& drives);

// The rows of the three lists; mountOutput is the mount table as `mount` prints it.
Lists Build(std::vector<DriveValues> drives, std::string_view mountOutput);

// The row that shows the device of that name, or -1 (also for an empty name).
int RowOf(const std::vector<Row>& rows, std::string_view bsdName);

}  // namespace DeviceLists
