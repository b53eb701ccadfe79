// Save: the selected formats become the ones enabled for the next scan.
#include "formats/CustomTypesFile.h"
#include "formats/PellmarFormatsWindow.h"
#include "formats/SalvageState.h"
#include "shared/FileSystemHelpers.h"

namespace {

// The list's selected rows, or all of them when none is selected.
void appendChosenRows(const fw::ListBox& list, std::vector<std::string>& names) {
  const bool anySelected = list.SelCount() > 0;
  for (int row = 0; row < list.ListCount(); ++row)
    if (!anySelected || list.Selected(row)) names.push_back(list.Cell(row, 0));
}

}  // namespace

void PellmarFormatsWindow::PushButton1_Action() {
  if (!PushButton1->isEnabled()) return;
  // Both lists as they are now: a query started meanwhile cannot change what is saved.
  saveNames_.clear();
  appendChosenRows(*ListBox1, saveNames_);
  appendChosenRows(*ListBox2, saveNames_);
  saving_ = true;
  updateSaveButton();
  gVarnholtGlobals1::Thread_Run(&Thread1);
}

void PellmarFormatsWindow::Thread1_Run() {
  PellmarFunctions::salvageformats.clear();
  for (const std::string& name : saveNames_) {
    PellmarFunctions::salvageformats.push_back(name);
    fw::Thread::Yield();
  }
  PellmarFunctions::Salvage_PutCustomTypesData();
  saving_ = false;
  Close();
}
