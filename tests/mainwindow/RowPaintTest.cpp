// How each device row is painted: by its record's "Mounted" value and its
// name's shape, with the tree's connectors, and nothing for a row whose
// device has gone.
#include <gtest/gtest.h>

#include "app/DeviceRowPaint.h"
#include "devices/DriveRecord.h"

namespace {

using DeviceRowPaint::Content;

// A drive record with a "Mounted" value, or none when `mounted` is null.
void add(gTypeValueArray& drives, const std::string& name, const char* mounted) {
  auto record = std::make_shared<gDriveTypeValueClass>(name);
  gTypeValueClass plain(name);
  if (mounted) plain.SetProperty("Mounted", mounted);
  record->GetPrefs(plain.SetPrefs());
  drives.AddItem(record);
}

}  // namespace

TEST(MainWindowRowPaint, EachRowIsPaintedByItsRecordAndItsPlace) {
  gTypeValueArray drives;
  add(drives, "disk2", "false");
  add(drives, "disk2s1", "true");
  add(drives, "disk2s2", "false");
  add(drives, "disk2s3", "FALSE");
  add(drives, "disk3", "TRUE");
  add(drives, "disk4", nullptr);
  add(drives, "disk4s1", nullptr);
  add(drives, "disk5s1", "false");

  struct Case {
    std::vector<std::string> names;
    int row;
    Content content;
    int tree;
    bool grey;
  };
  const Case cases[] = {
      // Recover list: a mounted partition, not grey.
      {{"disk2s1"}, 0, Content::MountedVolume, 0, false},
      // Salvage list: an unmounted whole disk, grey.
      {{"disk2", "disk3"}, 0, Content::WholeDisk, 0, true},
      // A whole disk that carries a volume itself ("TRUE" counts).
      {{"disk2", "disk3"}, 1, Content::MountedVolume, 0, false},
      // Explore list: a partition followed by a partition continues the tree;
      // the last before a whole disk, and the list's last row, close it.
      {{"disk2", "disk2s2", "disk2s3", "disk4", "disk4s1"}, 1, Content::Partition, 1, true},
      {{"disk2", "disk2s2", "disk2s3", "disk4", "disk4s1"}, 2, Content::Partition, 0, true},
      {{"disk2", "disk2s2", "disk2s3", "disk4", "disk4s1"}, 4, Content::Partition, 0, false},
      // No "Mounted" at all: drawn by its shape on the list's own background.
      {{"disk2", "disk2s2", "disk2s3", "disk4", "disk4s1"}, 3, Content::WholeDisk, 0, false},
      // The device has gone since the lists were made, or the row has no name.
      {{"disk9", "disk5s1"}, 0, Content::Nothing, 0, false},
      {{"disk5s1"}, 1, Content::Nothing, 0, false},
      {{"disk5s1"}, -1, Content::Nothing, 0, false},
  };
  for (const Case& c : cases) {
    const DeviceRowPaint::Decision decision = DeviceRowPaint::Decide(c.names, c.row, drives);
    const std::string where =
        c.row >= 0 && c.row < static_cast<int>(c.names.size()) ? c.names[c.row] : "(none)";
    EXPECT_EQ(decision.content, c.content) << where;
    if (c.content == Content::Partition) {
      EXPECT_EQ(decision.tree, c.tree) << where;
    }
    EXPECT_EQ(decision.greyBackground, c.grey) << where;
    EXPECT_EQ(decision.record != nullptr, c.content != Content::Nothing) << where;
  }
}

TEST(MainWindowRowPaint, ARowWhoseDeviceHasGoneDrawsNothingButTheBackground) {
  gTypeValueArray drives;
  const DeviceRowPaint::Decision decision = DeviceRowPaint::Decide({"disk9"}, 0, drives);
  QImage row(300, 48, QImage::Format_RGB32);
  row.fill(Qt::white);
  fw::Graphics g(&row);
  DeviceRowPaint::PaintBackground(decision, g);
  DeviceRowPaint::PaintContent(decision, g);
  for (int y = 0; y < row.height(); ++y)
    for (int x = 0; x < row.width(); ++x) ASSERT_EQ(QColor(row.pixel(x, y)), QColor(Qt::white));
}

TEST(MainWindowRowPaint, AnUnmountedDeviceGetsTheLightGreyBackground) {
  gTypeValueArray drives;
  add(drives, "disk2", "false");
  const DeviceRowPaint::Decision decision = DeviceRowPaint::Decide({"disk2"}, 0, drives);
  QImage row(300, 48, QImage::Format_RGB32);
  row.fill(Qt::white);
  fw::Graphics g(&row);
  DeviceRowPaint::PaintBackground(decision, g);
  EXPECT_EQ(QColor(row.pixel(150, 24)), QColor(230, 230, 230));
}
