// What a device's row shows, from its record: the name it is known by first
// (a volume's name or label, an image's file, a disk's model), then its size
// and the kernel's node (never the program's own name), and for a volume its
// free space or that it is not known; and how messages name a device.
#include <gtest/gtest.h>

#include "devices/DriveTexts.h"

#include <memory>

#include "devices/DriveState.h"

namespace {

using gDriveFunctions::RowKind;

// Sets each pair in order, so a later pair whose key equals an earlier one (case ignored) replaces
// its value.
gTypeValueClass record(const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& properties) {
  gTypeValueClass made(name);
  for (const auto& [key, value] : properties) made.SetProperty(key, value);
  return made;
}

std::string shown(const gDriveFunctions::RowTexts& texts) {
  // Example: label "Volume", headline "SPARE" and one detail "Total Size 1.75 GB - /dev/sdb2" give
  // "Volume - SPARE | Total Size 1.75 GB - /dev/sdb2". An empty label drops the " - " too.
  std::string text = texts.label.empty() ? "" : texts.label + " - ";
  text += texts.headline;
  for (const std::string& detail : texts.details) text += " | " + detail;
  return text;
}

}  // namespace

TEST(DriveTexts, EachRowShowsWhatTheUserKnowsTheDeviceBy) {
  // Each case pairs a record with the kind RowKindOf must find for it and the joined text
  // TextsOfRow must give. The expected sizes are in powers of 1024: 52428800 / 1048576 = 50, shown
  // "50.0 MB"; 4026531840 / 1073741824 = 3.75, shown "3.75 GB"; 524288 / 1024 = 512, shown "512.0
  // KB".
  const struct {
    const char* what;
    gTypeValueClass device;
    RowKind kind;
    const char* shows;
  } cases[] = {
      {"a disk image names its file",
       record("disk11", {{"Drive Title", "Disk Image"},
                         {"Size", "52428800"},
                         {"Device Node", "/dev/loop0"},
                         {"Image File", "/home/me/fs.exfat.img"},
                         {"Mounted", "false"}}),
       RowKind::Disk, "Device - fs.exfat.img | Disk Image - 50.0 MB - /dev/loop0"},
      {"a disk names its model",
       record("disk3", {{"Drive Title", "ACME Flash Drive"},
                        {"Size", "4026531840"},
                        {"Device Node", "/dev/sdb"},
                        {"Mounted", "false"}}),
       RowKind::Disk, "Device - ACME Flash Drive | 3.75 GB - /dev/sdb"},
      {"a disk with no model, and no node known here or to the system",
       record("disk999999", {{"Size", "1024"}}), RowKind::Disk,
       "Device - (no longer found on this computer) | 1.0 KB"},
      {"an unmounted volume names its label; its free space is not known",
       record("disk3s2", {{"Size", "1878982656"},
                          {"Device Node", "/dev/sdb2"},
                          {"Volume Label", "SPARE"},
                          {"Mounted", "false"}}),
       RowKind::Volume,
       "Volume - SPARE | Total Size 1.75 GB - /dev/sdb2 | Available: not known while "
       "not mounted"},
      {"a volume without a label goes by its node; free space kept from its mount",
       record("disk3s3", {{"Size", "1048576"},
                          {"Available", "524288"},
                          {"Device Node", "/dev/sdb3"},
                          {"Mounted", "false"}}),
       RowKind::Volume, "Volume - /dev/sdb3 | Total Size 1.0 MB | Available 512.0 KB"},
      {"a mounted image's volume",
       record("disk12", {{"DisplayName", "PHOTOS"},
                         {"Size", "16777216"},
                         {"Device Node", "/dev/loop3"},
                         {"Image File", "/tmp/photos.img"},
                         {"Mounted", "true"}}),
       RowKind::Mounted, "PHOTOS | 16.0 MB - /dev/loop3 - photos.img"},
      {"a disk that did not answer says so rather than seem empty",
       record("disk4", {{"Drive Title", "Disk Image"},
                        {"Size", "67108864"},
                        {"Device Node", "/dev/loop4"},
                        {"Not Answering", "Yes"},
                        {"Mounted", "false"}}),
       RowKind::Disk,
       "Device - Disk Image | 64.0 MB - /dev/loop4 - not answering (busy or failing): what it "
       "holds is not known yet"},
      {"a partition that did not answer has no label to show, and says why",
       record("disk4s1", {{"Size", "1048576"},
                          {"Device Node", "/dev/loop4p1"},
                          {"Not Answering", "Yes"},
                          {"Mounted", "false"}}),
       RowKind::Volume,
       "Volume - /dev/loop4p1 | Total Size 1.0 MB - not answering (busy or failing): what it "
       "holds is not known yet | Available: not known while not mounted"},
  };
  // The kind is checked from the record alone, and the texts are asked for with the expected kind,
  // so a wrong kind does not also hide a wrong text.
  for (const auto& c : cases) {
    EXPECT_EQ(gDriveFunctions::RowKindOf(c.device), c.kind) << c.what;
    EXPECT_EQ(shown(gDriveFunctions::TextsOfRow(c.device, c.kind)), c.shows) << c.what;
  }
  // A list's row text: everything the row shows, its name first.
  EXPECT_EQ(gDriveFunctions::TextsOfRow(cases[0].device, RowKind::Disk).Joined(),
            "fs.exfat.img Disk Image - 50.0 MB - /dev/loop0");
}

TEST(DriveTexts, MessagesNameADeviceByWhatItsRowShowsAndItsNode) {
  // DeviceWords looks names up in the global gDrives, so the list is saved and replaced by one
  // holding only the records added here.
  const auto saved = gDriveFunctions::gDrives;
  gDriveFunctions::gDrives = std::make_shared<gTypeValueArray>();
  const auto add = [](gTypeValueClass made) {
    gDriveFunctions::gDrives->AddItem(std::make_shared<gTypeValueClass>(std::move(made)));
  };
  add(record("disk999990s1", {{"Device Node", "/dev/loop3p1"},
                              {"Volume Label", "HOLIDAY"},
                              {"Mounted", "false"}}));
  add(record("disk999990", {{"Device Node", "/dev/loop3"},
                            {"Image File", "/home/me/camera card.img"},
                            {"Drive Title", "Disk Image"}}));
  add(record("disk999991s2", {{"Device Node", "/dev/sdb2"}, {"Mounted", "false"}}));
  // A volume with a label goes by the label with its node in brackets. An image disk goes by its
  // file's last path part, blank kept. A record with only a node goes by the node.
  EXPECT_EQ(gDriveFunctions::DeviceWords("disk999990s1"), "HOLIDAY (/dev/loop3p1)");
  EXPECT_EQ(gDriveFunctions::DeviceWords("disk999990"), "camera card.img (/dev/loop3)");
  EXPECT_EQ(gDriveFunctions::DeviceWords("disk999991s2"), "/dev/sdb2");
  // Neither the drive list nor the system knows it: still no program name.
  EXPECT_EQ(gDriveFunctions::DeviceWords("disk999992"), gDriveFunctions::kText_DeviceNotFound());
  // Puts back the list saved above for the tests that follow.
  gDriveFunctions::gDrives = saved;
}
