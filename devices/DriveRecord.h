// gDriveTypeValueClass: the record of one device node, a whole disk ("disk2")
// or a partition ("disk2s1"), named by its device name. Its properties are
// what the system reports of the device and what the builder derives
// ("Size", "Content", "Drive Title", "Serial", "Mounted", "DisplayName",
// "IconImage" ...); flags from the system are "Yes"/"No", the program's own
// "true"/"false".
//
// The record draws itself as the large information panel (DrawData) and as
// the rows of the device lists: a mounted device (DrawDataSmall), an
// unmounted whole disk (DrawDataSmallDrive) and an unmounted partition
// (DrawDataSmallVolume, tree 1 when the next row is another partition, 0 for
// the last one). The drawings read everything anew and change nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/TypeValue.h"
#include "framework/Graphics.h"

class gDriveTypeValueClass : public gTypeValueClass {
 public:
  // Trims the name; with a mounted volume of that name stores its icon, mask,
  // "DisplayName" and "Mounted" = "true", else only "Mounted" = "false".
  explicit gDriveTypeValueClass(std::string_view bsdName) {
    gDriveTypeValueClass::Constructor(bsdName);
  }

  void Constructor(std::string_view bsdName) override;
  virtual void DrawData(fw::Graphics& g);
  // The panel's texts by line (line 0 stays empty, as does a line with
  // nothing to say): the volume names, else the label or the image file's
  // name; the node beside the name; the size; the title and image file; the
  // S.M.A.R.T. status. The volumes are those last read (KeptMountedVolumes).
  std::vector<std::string> PanelLines() const;
  virtual void DrawIcon(int x, int y, int width, int height, fw::Graphics& g);
  virtual void DrawDataSmallDrive(fw::Graphics& g, bool tree);
  // Steps of the constructor again, then the volume's usage from `df`.
  virtual void UpdateVolumeData();
  virtual void DrawDataSmall(fw::Graphics& g);
  virtual void DrawDataSmallVolume(fw::Graphics& g, int32_t tree);
  // "applehfs", "msdos", "ntfs" or "" for a leaf medium; "" otherwise.
  virtual std::string GetFormat();

 private:
  bool isWholeDisk() const;
  bool isMounted() const;
  void setTextColour(fw::Graphics& g, bool blackWhenWholeDisk) const;
};

using gDriveTypeValuePtr = std::shared_ptr<gDriveTypeValueClass>;
// The drive record a list holds, or nullptr (also for a record of another class).
gDriveTypeValuePtr AsDriveRecord(const gTypeValuePtr& record);
