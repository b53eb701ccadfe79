#include "app/DeviceLists.h"

#include "base/Text.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"

namespace DeviceLists {

namespace {

std::string sizeText(const DriveValues& drive) {
  return gVarnholtGlobals1::Str_FormatByteCount(drive.size);
}

bool isFatOrHfs(const DriveValues& drive) {
  return fw::eqNoCase(drive.format, "msdos") || fw::eqNoCase(drive.format, "applehfs");
}

bool isWhole(const DriveValues& drive) { return fw::eqNoCase(drive.whole, "yes"); }

}  // namespace

std::vector<DriveValues> Snapshot(const gTypeValueArray& drives) {
  std::vector<DriveValues> values;
  for (int32_t i = 0; i <= drives.GetItemCount(); ++i) {
    const gTypeValuePtr record = drives.GetItemByIndex(i);
    if (!record) continue;
    values.push_back({record->name, record->GetProperty("BSD Name"), record->GetProperty("Mounted"),
                      record->GetProperty("Whole"), record->GetProperty("DisplayName"),
                      record->GetProperty("Drive Title"), fw::Val(record->GetProperty("Size")),
                      ""});
  }
  return values;
}

bool IsMounted(const DriveValues& drive) { return fw::eqNoCase(drive.mounted, "true"); }

void AskVolumeFormats(std::vector<DriveValues>& drives,
                      const std::function<std::string(const std::string&)>& formatOf) {
  for (DriveValues& drive : drives)
    if (IsMounted(drive)) drive.format = formatOf(drive.name);
}

Lists Build(const std::vector<DriveValues>& drives, std::string_view mountOutput) {
  Lists lists;
  for (const DriveValues& drive : drives) {
    if (IsMounted(drive) && isFatOrHfs(drive)) {
      const Row volume{drive.bsdName, drive.displayName + " " + sizeText(drive)};
      lists[0].push_back(volume);
      lists[2].push_back(volume);
    }
    if (isWhole(drive) && drive.size > 0) {
      std::string text = drive.driveTitle + " " + sizeText(drive) + " /dev/" + drive.bsdName + " ";
      // A partition of the disk is mounted when the table names "<disk>s".
      if (mountOutput.find(drive.bsdName + "s") == std::string_view::npos)
        text += " (" + gVarnholtLanguageStrings::kCaption_NotMounted() + ")";
      lists[1].push_back({drive.bsdName, text});
    }
  }
  for (const DriveValues& drive : drives) {
    if (drive.size <= 0 || IsMounted(drive)) continue;
    std::string text = " /dev/" + drive.bsdName + " ";
    if (isWhole(drive)) text += drive.driveTitle + " ";
    lists[2].push_back({drive.bsdName, text + sizeText(drive)});
  }
  return lists;
}

int RowOf(const std::vector<Row>& rows, std::string_view bsdName) {
  if (bsdName.empty()) return -1;
  for (size_t r = 0; r < rows.size(); ++r)
    if (fw::eqNoCase(rows[r].bsdName, bsdName)) return static_cast<int>(r);
  return -1;
}

}  // namespace DeviceLists
