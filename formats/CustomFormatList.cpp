// The custom list: the user's custom formats, renamed in place and deleted
// with the backspace key.
#include "formats/CustomTypesFile.h"
#include "formats/FormatNames.h"
#include "formats/PellmarFormatsWindow.h"
#include "formats/SalvageState.h"
#include "base/Text.h"
#include "shared/DialogFunctions.h"

namespace {

namespace state = PellmarFunctions;

}  // namespace

// The list is refilled from the file, so row i and entry i of both vectors stand for the same
// format. Only the name column can be edited.
void PellmarFormatsWindow::refillCustomList() {
  ListBox1->DeleteAllRows();
  state::Salvage_GetCustomTypesData();
  for (size_t i = 0; i < state::Salvage_CustomTypesName.size(); ++i) {
    ListBox1->AddRow({state::Salvage_CustomTypesName[i],
                      state::DefinitionExtension(state::Salvage_CustomTypesData[i])});
    ListBox1->SetCellEditable(ListBox1->LastIndex(), 0, true);
  }
}

// Names are copied back only for rows that have a stored entry. The whole list is then written,
// and GetFiles runs afterwards.
void PellmarFormatsWindow::SaveData() {
  const size_t rows = std::min<size_t>(static_cast<size_t>(ListBox1->ListCount()),
                                       state::Salvage_CustomTypesName.size());
  for (size_t i = 0; i < rows; ++i)
    state::Salvage_CustomTypesName[i] = ListBox1->Cell(static_cast<int>(i), 0);
  state::Salvage_PutCustomTypesData();
  GetFiles();
}

// Whether a format other than custom row `exceptRow` has that name, letter case aside.
bool PellmarFormatsWindow::nameTaken(std::string_view name, int exceptRow) const {
  // builtInNames_ is looked up by the lowercased name, which makes this check ignore letter case
  // like the loop below.
  if (builtInNames_.count(tovrin::Lowercase(name))) return true;
  for (int row = 0; row < ListBox1->ListCount(); ++row)
    if (row != exceptRow && tovrin::eqNoCase(ListBox1->Cell(row, 0), name)) return true;
  return false;
}

void PellmarFormatsWindow::ListBox1_CellLostFocus(int row, int column) {
  if (column != 0 || row < 0 || static_cast<size_t>(row) >= state::Salvage_CustomTypesName.size())
    return;
  const std::string& previous = state::Salvage_CustomTypesName[static_cast<size_t>(row)];
  // CleanTypedFormatName gets the previous name along with the typed text.
  const std::string typed = state::CleanTypedFormatName(ListBox1->Cell(row, 0), previous);
  // The scanner refuses a custom format named like another format.
  const std::string name =
      state::UniqueFormatName(typed, [&](std::string_view taken) { return nameTaken(taken, row); });
  // The cell shows the final name before SaveData copies the cells back into the vector.
  ListBox1->SetCell(row, 0, name);
  SaveData();
}

bool PellmarFormatsWindow::ListBox1_KeyDown(int key) {
  // Colon and slash return true at once, before the save; every other key ends with false.
  if (key == ':' || key == '/') return true;
  if (key == 'a' || key == 'A') ListBox1->SelectAll();
  // Backspace returns right after the deletion, which saves on its own.
  if (key == fw::kBackspace) return deleteSelectedCustomFormats(), false;
  // Every other key, including the select-all key, writes the custom formats.
  state::Salvage_PutCustomTypesData();
  return false;
}

void PellmarFormatsWindow::deleteSelectedCustomFormats() {
  // Taken before anything is removed: a removal moves the list's selection on.
  std::vector<int> rows;
  for (int row = 0; row < ListBox1->ListCount(); ++row)
    if (ListBox1->Selected(row) && static_cast<size_t>(row) < state::Salvage_CustomTypesName.size())
      rows.push_back(row);
  // The user is asked only when there are rows to delete. With none selected, nothing is removed,
  // but the list is still saved.
  if (!rows.empty()) {
    const std::string what =
        rows.size() == 1 ? "the custom file format \"" + ListBox1->Cell(rows.front(), 0) + "\""
                         : std::to_string(rows.size()) + " custom file formats";
    if (!gDialogFunctions::Global_Dialog(
            "Delete " + what + "? It can then no longer be searched for.", "Delete", "Cancel"))
      return;
  }
  // Rows are removed from the last to the first, so the indexes still to be removed stay valid.
  // For rows 2 and 5, removing 5 first leaves row 2 where it was.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    ListBox1->RemoveRow(*row);
    state::Salvage_CustomTypesName.erase(state::Salvage_CustomTypesName.begin() + *row);
    state::Salvage_CustomTypesData.erase(state::Salvage_CustomTypesData.begin() + *row);
  }
  state::Salvage_PutCustomTypesData();
}
