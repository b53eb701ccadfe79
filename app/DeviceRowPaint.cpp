#include "app/DeviceRowPaint.h"

#include "base/Text.h"
#include "shared/VolumeHelpers.h"

namespace DeviceRowPaint {

Decision Decide(const std::vector<std::string>& names, int row, const gTypeValueArray& drives) {
  Decision decision;
  if (row < 0 || row >= static_cast<int>(names.size())) return decision;
  const std::string& name = names[static_cast<size_t>(row)];
  decision.record = AsDriveRecord(drives.GetItem(name));
  if (!decision.record) return decision;
  const std::string mounted = decision.record->GetProperty("Mounted");
  decision.greyBackground = fw::eqNoCase(mounted, "false");
  if (fw::eqNoCase(mounted, "true")) {
    decision.content = Content::MountedVolume;
  } else if (!gVarnholtGlobals1::FS_IsPartition(name)) {
    decision.content = Content::WholeDisk;
  } else {
    decision.content = Content::Partition;
    const bool nextIsPartition =
        row + 1 < static_cast<int>(names.size()) &&
        gVarnholtGlobals1::FS_IsPartition(names[static_cast<size_t>(row) + 1]);
    decision.tree = nextIsPartition ? 1 : 0;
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
  g.setForeColor(QColor(230, 230, 230));
  g.FillRect(0, 0, g.Width(), g.Height());
}

}  // namespace DeviceRowPaint
