// The category bar: five cells, one per category, each showing its icon and
// a tick (chosen) or a cross (not chosen) on a tile.
#include "formats/PellmarFormatsWindow.h"
#include "formats/SalvageState.h"
#include "framework/Picture.h"
#include "framework/Sound.h"
#include "base/Text.h"
#include "shared/Globals.h"
#include "shared/PictureHelpers.h"

namespace {

constexpr const char* kIcons[] = {"iconsalvagefile", "iconsalvagepod", "iconsalvagecamera",
                                  "iconsalvageoffice", "iconsalvagemovie"};

// The filter string has one character per column, and '1' means chosen. Negative columns and
// columns past the string's end count as not chosen.
bool categoryChosen(int column) {
  const std::string& filter = PellmarFunctions::gPrefs_SalvageFilter;
  return column >= 0 && static_cast<size_t>(column) < filter.size() &&
         filter[static_cast<size_t>(column)] == '1';
}

}  // namespace

// The tile picture is stretched from its full size to the cell's size. If the picture is missing,
// nothing is drawn.
bool PellmarFormatsWindow::ListBox4_CellBackgroundPaint(fw::Graphics& g, int, int column) {
  // The tile is drawn over the whole cell, so that the bar shows no gaps.
  if (fw::PicturePtr tile = fw::PictureStore::get(categoryChosen(column) ? "tiledown" : "tile"))
    g.DrawPicture(*tile, 0, 0, g.Width(), g.Height(), 0, 0, tile->Width(), tile->Height());
  return true;
}

bool PellmarFormatsWindow::ListBox4_CellTextPaint(fw::Graphics& g, int, int column) {
  // Only the five columns with an entry in kIcons get an icon and a mark.
  if (column < 0 || column >= static_cast<int>(std::size(kIcons))) return false;
  const QString icon = kIcons[column];
  const fw::PicturePtr image = fw::PictureStore::get(icon);
  const fw::PicturePtr mask = fw::PictureStore::get(icon + "mask");
  gVarnholtGlobals1::Graphics_DrawReflectedIcon(&g, image.get(), mask.get(), 15, 5, 128, 128);
  const QString mark = categoryChosen(column) ? "buttontick" : "buttoncross";
  const fw::PicturePtr markImage = fw::PictureStore::get(mark);
  const fw::PicturePtr markMask = fw::PictureStore::get(mark + "mask");
  if (markImage && markMask) {
    // The mark is drawn only when both its picture and its mask load. Its 48 by 48 source is
    // shrunk to 24 by 24 at 60, 16, over the icon.
    const fw::Picture marked = gVarnholtGlobals1::Graphics_GetPicture(*markImage, *markMask);
    g.DrawPicture(marked, 60, 16, 24, 24, 0, 0, 48, 48);
  }
  return false;
}

bool PellmarFormatsWindow::ListBox4_CellClick(int column) {
  // The new filter comes from SalvageFilterForCell for the clicked column. The buttons, the window
  // and the bar's viewport are then redrawn, so the tiles and marks follow the filter.
  PellmarFunctions::gPrefs_SalvageFilter = PellmarFunctions::SalvageFilterForCell(column);
  fw::PlaySound(Globals::kClickSound);
  SetButtons();
  update();
  ListBox4->viewport()->update();
  return false;
}

// Each row of ListBox2 is selected when its first cell contains the search text, ignoring letter
// case, and deselected otherwise.
void PellmarFormatsWindow::EditField1_TextChange() {
  const std::string search = EditField1->Text();
  for (int row = 0; row < ListBox2->ListCount(); ++row)
    ListBox2->SetSelected(row, tovrin::findNoCase(ListBox2->Cell(row, 0), search) != std::string::npos);
}
