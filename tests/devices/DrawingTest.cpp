// Drive records drawn as the information panel and as list rows, from a build
// over the fake machine. The picture is kept in the build folder
// (screenshots/devices-drawing.png) for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include <QImage>
#include <QPainter>

#include "DeviceMachine.h"
#include "devices/DriveListBuilder.h"
#include "devices/DriveRecord.h"
#include "devices/DriveState.h"
#include "plugins/PictureBytes.h"

namespace {

gDriveTypeValuePtr drive(const char* name) {
  return AsDriveRecord(gDriveFunctions::gDrives->GetItem(name));
}

// Draws into a white area of `image` at (x, y) through a Graphics of that size.
void drawAt(QImage& image, int x, int y, int width, int height,
            const std::function<void(fw::Graphics&)>& draw) {
  QPainter painter(&image);
  painter.translate(x, y);
  painter.setClipRect(0, 0, width, height);
  fw::Graphics g(painter, width, height);
  draw(g);
}

bool hasColour(const QImage& image, QRect area, QRgb colour) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) == colour) return true;
  return false;
}

int nonWhite(const QImage& image, QRect area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      count += image.pixel(x, y) != qRgb(255, 255, 255);
  return count;
}

}  // namespace

TEST(DriveRecordDrawing, PanelAndRowsOfABuiltList) {
  DeviceMachine machine;
  machine.dfAnswer =
      "Filesystem 512B-blocks Used Available Use% Mounted on\n/dev/sdb1 4194304 1048576 3145728 "
      "25% /media\n";
  gDriveBuildDriveListClass builder;
  builder.Event_Run();
  drive("disk1")->SetProperty("SMART Status", "Verified");
  // Unmount the stick: the partition keeps its name and figures, drawn grey.
  machine.setMounts(false);
  builder.Event_Run();

  QImage image(900, 420, QImage::Format_RGB32);
  image.fill(Qt::white);
  drawAt(image, 0, 0, 440, 150, [](fw::Graphics& g) { drive("disk5s1")->DrawData(g); });
  drawAt(image, 450, 0, 440, 150, [](fw::Graphics& g) { drive("disk1")->DrawData(g); });
  drawAt(image, 0, 160, 440, 60,
         [](fw::Graphics& g) { drive("disk5")->DrawDataSmallDrive(g, true); });
  drawAt(image, 0, 220, 440, 60,
         [](fw::Graphics& g) { drive("disk5s1")->DrawDataSmallVolume(g, 1); });
  drawAt(image, 0, 280, 440, 60,
         [](fw::Graphics& g) { drive("disk5s2")->DrawDataSmallVolume(g, 0); });
  drawAt(image, 450, 160, 440, 60, [](fw::Graphics& g) { drive("disk1")->DrawDataSmall(g); });
  drawAt(image, 450, 220, 440, 60,
         [](fw::Graphics& g) { drive("disk12")->DrawDataSmallDrive(g, true); });
  drawAt(image, 450, 280, 440, 60,
         [](fw::Graphics& g) { drive("disk12s1")->DrawDataSmallVolume(g, 0); });
  const std::filesystem::path shots = std::filesystem::path(TOVRIN_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(shots);
  ASSERT_TRUE(image.save(QString::fromStdString((shots / "devices-drawing.png").string())));

  // Icons at their places: the panel's 64-pixel icon, a row's 32-pixel one.
  EXPECT_GT(nonWhite(image, {8 + 16, 8 + 16, 32, 32}), 500);
  EXPECT_GT(nonWhite(image, {8 + 8, 160 + 4 + 8, 16, 16}), 100);
  EXPECT_GT(nonWhite(image, {28 + 8, 220 + 4 + 8, 16, 16}), 100);
  // The tree's branches at x 12 of the rows that have them.
  EXPECT_GT(nonWhite(image, {12, 160, 20, 40}), 0);
  EXPECT_GT(nonWhite(image, {12, 280, 20, 40}), 0);
  // The unmounted partition's texts are grey, the whole disk's black.
  EXPECT_TRUE(hasColour(image, {86, 0, 340, 100}, qRgb(128, 128, 128)));
  EXPECT_FALSE(hasColour(image, {86, 0, 340, 100}, qRgb(0, 0, 0)));
  EXPECT_TRUE(hasColour(image, {50, 160, 380, 40}, qRgb(0, 0, 0)));
  EXPECT_TRUE(hasColour(image, {450 + 86, 0, 340, 120}, qRgb(0, 0, 0)));
}

// A row draws the icon its record holds now: icons are decoded once for
// their bytes, not once for the device.
TEST(DriveRecordDrawing, ARowDrawsTheIconItsRecordHoldsNow) {
  DeviceMachine machine;
  gDriveTypeValueClass record("disk1");
  const auto square = [](QColor colour) {
    fw::Picture picture(128, 128);
    picture.pixels().fill(colour);
    return PicturetoBinaryStringMBS(picture);
  };
  record.SetProperty("IconImageMask", square(Qt::black));  // opaque
  for (const QColor colour : {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::red)}) {
    SCOPED_TRACE(colour.name().toStdString());
    record.SetProperty("IconImage", square(colour));
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    drawAt(image, 0, 0, 100, 60, [&](fw::Graphics& g) { record.DrawDataSmall(g); });
    EXPECT_EQ(image.pixel(8 + 16, 8 + 16), colour.rgb());
  }
}
