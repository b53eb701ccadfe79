// A small window with the controls side by side, saved into the build tree
// for a person to look at.
#include "framework/Buttons.h"
#include "framework/Containers.h"
#include "framework/ListBox.h"
#include "framework/TextControls.h"
#include "framework/Window.h"

#include <QDir>
#include <gtest/gtest.h>

// Expanding row 0 runs the ExpandRow callback, which is meant to add one folder and three files
// under the JPEG row; the final check of 7 rows relies on this.
TEST(FrameworkControlsScreenshot, ListFoldersProgressRadiosAndAGroupBox) {
  fw::Window window(nullptr, false);
  window.setContentSize(560, 320);
  auto* list = new fw::ListBox;
  window.place(list, 10, 10, 330, 300);
  list->SetColumnCount(3);
  // The three widths add up to the whole list: half for the description and a quarter each for the
  // two number columns, which are right-aligned below.
  list->SetColumnWidths("50%,25%,25%");
  list->SetHeading(0, "Description");
  list->SetHeading(1, "Size");
  list->SetHeading(2, "Count");
  list->SetColumnAlignment(1, fw::CellAlignment::Right);
  list->SetColumnAlignment(2, fw::CellAlignment::Right);
  list->SetMultipleSelection(true);
  // Only a row whose first cell reads "JPEG image" gets children; expanding the other folders adds
  // nothing.
  list->ExpandRow = [list](int row) {
    if (list->Cell(row, 0) == "JPEG image") {
      list->AddFolder({"JPEG image"});
      list->SetCell(list->LastIndex(), 2, "1-100");
      for (int i = 0; i < 3; ++i)
        list->AddRow({"File.jpg", std::to_string(12 + i * 7) + " KB", ""});
    }
  };
  // Each top-level folder carries its file count in column 2, so the list starts with 3 rows.
  for (const auto& [name, count] : std::vector<std::pair<std::string, std::string>>{
           {"JPEG image", "142"}, {"PDF document", "12"}, {"MP3 audio", "7"}}) {
    list->AddFolder(name);
    list->SetCell(list->LastIndex(), 2, count);
  }
  list->SetExpanded(0, true);
  list->SetSelected(2, true);
  list->SetSelected(3, true);

  auto* box = new fw::GroupBox("Mode");
  QFont bold = box->font();
  bold.setBold(true);
  box->setFont(bold);
  window.place(box, 350, 10, 200, 130);
  const char* modes[] = {"Recover", "Salvage", "Expert"};
  // Copied from the bold font so the radios keep the group box's family and size and differ only
  // in weight.
  QFont plain = bold;
  plain.setBold(false);
  for (int i = 0; i < 3; ++i) {
    auto* radio = new fw::RadioButton(modes[i]);
    radio->setFont(plain);
    // The radios sit 30 pixels apart, at y 40, 70 and 100, inside the box's 10 to 140 range. The
    // box is passed as their container.
    window.place(radio, 365, 40 + i * 30, 170, 22, fw::Window::LockLeft | fw::Window::LockTop, box);
    // Exactly one radio is on, the third, "Expert".
    radio->SetValue(i == 2);
  }
  auto* progress = new fw::ProgressBar;
  window.place(progress, 350, 160, 200, 16);
  progress->SetMaximum(10);
  progress->SetValue(6);
  auto* separator = new fw::Separator;
  window.place(separator, 350, 190, 200, 4);
  auto* stop = new fw::PushButton("Stop");
  window.place(stop, 350, 280, 200, 30);
  stop->SetDefault(true);
  window.Show();

  // mkpath also succeeds when the folder already exists from an earlier run.
  const QString folder = QString(TOVRIN_BINARY_DIR) + "/screenshots";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QImage shot = window.grab().toImage();
  ASSERT_TRUE(shot.save(folder + "/framework-controls.png"));
  // There are 3 folders, plus 1 folder and 3 files from expanding JPEG, giving 7.
  EXPECT_EQ(list->ListCount(), 7);
}
