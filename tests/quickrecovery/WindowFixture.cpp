/*
 * Sets up the state that the window tests share. It builds a fake standard machine exported to the
 * environment, points the picture folder at the bundle's resources and fills a new drive list with
 * disk5 (4026531840 bytes, whole) and its slice disk5s1 (2147483648 bytes). It also clears the
 * salvage filter, installs companions whose rename hook counts calls and returns renameSucceeds_,
 * and adds a dialog seam. TearDown drops the seam and the drive list and clears the picture
 * folder.
 */
#include "tests/quickrecovery/WindowFixture.h"

#include "devices/DriveRecord.h"
#include "devices/DriveState.h"
#include "devices/TypeValue.h"
#include "formats/SalvageState.h"
#include "framework/Picture.h"
#include "quickrecovery/Companions.h"

void QuickRecoveryFixture::SetUp() {
  FakeSystem::BuildStandardMachine(system_);
  system_.exportEnvironment();
  fw::PictureStore::setFolder(QString(TOVRIN_BUNDLE_DIR) + "/Resources");
  gDriveFunctions::gDrives = std::make_shared<gTypeValueArray>();
  addDriveRecord("disk5",
                 {{"Size", "4026531840"}, {"Preferred Block Size", "512"}, {"Whole", "Yes"}});
  addDriveRecord("disk5s1", {{"Size", "2147483648"}, {"Preferred Block Size", "512"}});
  PellmarFunctions::gPrefs_SalvageFilter.clear();
  quickrecovery::Companions() = {[] {},
                                 [this](const fw::FolderItem&) {
                                   ++renames_;
                                   return renameSucceeds_;
                                 }};
  seam_ = std::make_unique<fw::DialogSeam>();
}

void QuickRecoveryFixture::TearDown() {
  seam_.reset();
  gDriveFunctions::gDrives.reset();
  fw::PictureStore::setFolder({});
}

void QuickRecoveryFixture::addDriveRecord(const std::string& name,
                                          const std::map<std::string, std::string>& properties) {
  auto record = std::make_shared<gDriveTypeValueClass>(name);
  for (const auto& [key, value] : properties) record->SetProperty(key, value);
  gDriveFunctions::gDrives->AddItem(record);
}

// Only Message entries are kept, in the order they were asked.
std::vector<std::string> QuickRecoveryFixture::messages() const {
  std::vector<std::string> texts;
  for (const fw::DialogSeam::Asked& asked : seam_->asked)
    if (asked.kind == fw::DialogKind::Message) texts.push_back(asked.text);
  return texts;
}
