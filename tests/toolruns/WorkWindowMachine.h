// The picture card machine as the work-window tests with the real tools
// share it: an empty output folder "out" beside the card, the bundle's
// pictures, every category chosen, and no renaming application; and the
// name of a table row's test.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "formats/SalvageState.h"
#include "framework/Picture.h"
#include "quickrecovery/Companions.h"
#include "tests/explorewindow/PictureCardMachine.h"

class WorkWindowMachine : public PictureCardMachine {
 protected:
  void SetUp() override {
    PictureCardMachine::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(pictures.size(), 6u);
    std::filesystem::create_directories(folder / "out");
    fw::PictureStore::setFolder(QString(TOVRIN_BUNDLE_DIR) + "/Resources");
    quickrecovery::Companions() = {[] {}, [](const fw::FolderItem&) { return false; }};
    PellmarFunctions::gPrefs_SalvageFilter = std::string(PellmarFunctions::kAllCategories);
  }
  void TearDown() override {
    PictureCardMachine::TearDown();
    fw::PictureStore::setFolder({});
  }
};

// A row's test is named after the letters and digits of its `name`.
template <class Row>
std::string RowTestName(const testing::TestParamInfo<Row>& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}
