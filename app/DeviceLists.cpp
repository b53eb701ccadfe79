/*
 * Turns a copy of the drive records into the main window's three row lists. Snapshot copies each
 * record's properties into plain DriveValues without yielding. AskVolumeFormats then fills in the
 * format and formatHidden of each mounted entry through queries the caller passes in. Build sorts
 * the entries by kernel node and shares them out into the lists, and WhyVolumesLeftOut and RowOf
 * serve the window afterwards. The calls must run in the order Snapshot, AskVolumeFormats, Build,
 * because Build puts a mounted drive into Recover only once its format has been filled in.
 */
#include "app/DeviceLists.h"

#include <algorithm>

#include "app/Window1Texts.h"
#include "base/Text.h"
#include "devices/DriveTexts.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"

namespace DeviceLists {

namespace {

bool isFatOrHfs(const DriveValues& drive) {
  return tovrin::eqNoCase(drive.format, "msdos") || tovrin::eqNoCase(drive.format, "applehfs");
}

bool isWhole(const DriveValues& drive) { return tovrin::eqNoCase(drive.whole, "yes"); }

// Texts compared with their runs of digits as numbers: "loop2" < "loop10" < "loop10p1".
bool numberedBefore(std::string_view a, std::string_view b) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      size_t endA = i, endB = j;
      while (endA < a.size() && isDigit(a[endA])) ++endA;
      while (endB < b.size() && isDigit(b[endB])) ++endB;
      const std::string_view numberA = a.substr(i, endA - i), numberB = b.substr(j, endB - j);
      const auto significant = [](std::string_view n) {
        // Drops leading zeros so that "007" and "7" compare as equal; an all-zero run makes
        // find_first_not_of return npos, which min clamps to the size, leaving an empty view.
        return n.substr(std::min(n.find_first_not_of('0'), n.size()));
      };
      const std::string_view valueA = significant(numberA), valueB = significant(numberB);
      // Once leading zeros are gone, the longer run is the larger number: "10" against "2" is two
      // digits against one, so "loop2" sorts first.
      if (valueA.size() != valueB.size()) return valueA.size() < valueB.size();
      if (valueA != valueB) return valueA < valueB;
      // Equal values carry on after both runs, even when their zero padding differed, so "loop02"
      // and "loop2" are decided by what follows.
      i = endA;
      j = endB;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // When one text runs out, the one with fewer characters left comes first: "loop10" against
  // "loop10p1" leaves 0 against 2, so the disk comes before its partition.
  return a.size() - i < b.size() - j;
}

// The node a drive's row is ordered by; its own name stands in while none is known.
std::string orderKey(const DriveValues& drive) {
  return drive.node.empty() ? drive.bsdName : drive.node;
}

}  // namespace

std::vector<DriveValues> Snapshot(const gTypeValueArray& drives) {
  std::vector<DriveValues> values;
  for (int32_t i = 0; i <= drives.GetItemCount(); ++i) {
    const gTypeValuePtr record = drives.GetItemByIndex(i);
    // A missing record is skipped rather than stored as an empty entry, so the result can hold
    // fewer entries than the count.
    if (!record) continue;
    const gDriveFunctions::RowTexts shown =
        gDriveFunctions::TextsOfRow(*record, gDriveFunctions::RowKindOf(*record));
    // The values follow DriveValues' field order; format stays empty until AskVolumeFormats fills
    // it.
    values.push_back({record->name, record->GetProperty("BSD Name"), record->GetProperty("Mounted"),
                      record->GetProperty("Whole"), shown.Joined(),
                      tovrin::Val(record->GetProperty("Size")), "",
                      record->GetProperty(gDriveFunctions::kDeviceNodeKey)});
  }
  return values;
}

bool IsMounted(const DriveValues& drive) { return tovrin::eqNoCase(drive.mounted, "true"); }

void AskVolumeFormats(std::vector<DriveValues>& drives,
                      const std::function<std::string(const std::string&)>& formatOf,
                      const std::function<bool(const std::string&)>& formatHiddenOf) {
  for (DriveValues& drive : drives) {
    if (!IsMounted(drive)) continue;
    drive.format = formatOf(drive.name);
    // The hidden query runs only when the format came back empty, so a volume with a known format
    // is never asked a second time.
    drive.formatHidden = drive.format.empty() && formatHiddenOf(drive.name);
  }
}

std::string WhyVolumesLeftOut(const std::vector<DriveValues>& drives) {
  std::string why;
  for (const DriveValues& drive : drives) {
    if (!IsMounted(drive) || !drive.formatHidden) continue;
    why += (why.empty() ? "" : "\r") +
           tovrin::ReplaceAll(Window1Texts::kText_VolumeLeftOutUnreadable(), "#volume",
                          drive.node.empty() ? drive.bsdName : drive.node);
  }
  return why;
}

Lists Build(std::vector<DriveValues> drives, std::string_view mountOutput) {
  // A stable sort keeps the drive list's own order among entries with equal keys.
  std::stable_sort(drives.begin(), drives.end(), [](const DriveValues& a, const DriveValues& b) {
    return numberedBefore(orderKey(a), orderKey(b));
  });
  Lists lists;
  for (const DriveValues& drive : drives) {
    // A mounted FAT or HFS volume goes into both Recover and Explore; the second loop then appends
    // the unmounted devices after all of these in Explore.
    if (IsMounted(drive) && isFatOrHfs(drive)) {
      const Row volume{drive.bsdName, drive.rowText};
      lists[0].push_back(volume);
      lists[2].push_back(volume);
    }
    if (isWhole(drive) && drive.size > 0) {
      std::string text = drive.rowText;
      // A partition of the disk is mounted when the table names "<disk>s".
      if (mountOutput.find(drive.bsdName + "s") == std::string_view::npos)
        text += " (" + gVarnholtLanguageStrings::kCaption_NotMounted() + ")";
      lists[1].push_back({drive.bsdName, text});
    }
  }
  for (const DriveValues& drive : drives) {
    if (drive.size <= 0 || IsMounted(drive)) continue;
    lists[2].push_back({drive.bsdName, drive.rowText});
  }
  return lists;
}

int RowOf(const std::vector<Row>& rows, std::string_view bsdName) {
  if (bsdName.empty()) return -1;
  for (size_t r = 0; r < rows.size(); ++r)
    if (tovrin::eqNoCase(rows[r].bsdName, bsdName)) return static_cast<int>(r);
  return -1;
}

}  // namespace DeviceLists
