/*
 * Works out how one device-list row is painted from the list's names and the drive list at paint
 * time. Decide looks the row's name up and records the content, the tree value and the background
 * in a Decision. PaintBackground and PaintContent act only on that Decision, so one lookup serves
 * both paint steps.
 */
#include "app/DeviceRowPaint.h"

#include "base/Text.h"
#include "devices/DriveTexts.h"
#include "shared/VolumeHelpers.h"

namespace DeviceRowPaint {

Decision Decide(const std::vector<std::string>& names, int row, const gTypeValueArray& drives) {
  Decision decision;
  if (row < 0 || row >= static_cast<int>(names.size())) return decision;
  const std::string& name = names[static_cast<size_t>(row)];
  // A name that has left the drive list, or is not a drive record, leaves the content as Nothing,
  // so neither paint call draws anything.
  decision.record = AsDriveRecord(drives.GetItem(name));
  if (!decision.record) return decision;
  decision.greyBackground = tovrin::eqNoCase(decision.record->GetProperty("Mounted"), "false");
  switch (gDriveFunctions::RowKindOf(*decision.record)) {
    case gDriveFunctions::RowKind::Mounted:
      decision.content = Content::MountedVolume;
      break;
    case gDriveFunctions::RowKind::Disk:
      decision.content = Content::WholeDisk;
      break;
    case gDriveFunctions::RowKind::Volume: {
      decision.content = Content::Partition;
      const bool nextIsPartition =
          row + 1 < static_cast<int>(names.size()) &&
          gVarnholtGlobals1::FS_IsPartition(names[static_cast<size_t>(row) + 1]);
      // The tree is 1 while the following row is another partition and 0 for the last partition of
      // a run.
      decision.tree = nextIsPartition ? 1 : 0;
      break;
    }
  }
  return decision;
}

void PaintContent(const Decision& decision, fw::Graphics& g) {
  switch (decision.content) {
    case Content::Nothing:
      return;
    case Content::MountedVolume:
      decision.record->DrawDataSmall(g);
      return;
    case Content::WholeDisk:
      decision.record->DrawDataSmallDrive(g, true);
      return;
    case Content::Partition:
      decision.record->DrawDataSmallVolume(g, decision.tree);
      return;
  }
}

void PaintBackground(const Decision& decision, fw::Graphics& g) {
  if (!decision.greyBackground) return;
  // The light grey covers the row's whole graphics area, under the content.
  g.setForeColor(QColor(230, 230, 230));
  g.FillRect(0, 0, g.Width(), g.Height());
}

}  // namespace DeviceRowPaint
