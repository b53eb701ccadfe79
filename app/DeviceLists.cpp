#include "app/DeviceLists.h"

#include "base/Text.h"
#include "devices/DriveTexts.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"

namespace DeviceLists {

namespace {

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
    const gDriveFunctions::RowTexts shown =
        gDriveFunctions::TextsOfRow(*record, gDriveFunctions::RowKindOf(*record));
    values.push_back({record->name, record->GetProperty("BSD Name"), record->GetProperty("Mounted"),
                      record->GetProperty("Whole"), shown.Joined(),
                      fw::Val(record->GetProperty("Size")), ""});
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
    if (fw::eqNoCase(rows[r].bsdName, bsdName)) return static_cast<int>(r);
  return -1;
}

}  // namespace DeviceLists
