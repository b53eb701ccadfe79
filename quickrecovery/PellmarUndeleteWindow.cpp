// Construction, layout, drawing and closing of the quick-recovery window.
#include "quickrecovery/PellmarUndeleteWindow.h"

#include <algorithm>

#include "devices/DriveQueries.h"
#include "devices/DriveRecord.h"
#include "devices/DriveState.h"
#include "formats/SalvageHandOver.h"
#include "formats/SalvageState.h"
#include "framework/Buttons.h"
#include "framework/Canvas.h"
#include "framework/Graphics.h"
#include "framework/ListBox.h"
#include "framework/Picture.h"
#include "framework/ShowURL.h"
#include "framework/Sound.h"
#include "base/Text.h"
#include "framework/TextControls.h"
#include "platform/DeviceNames.h"
#include "quickrecovery/Companions.h"
#include "quickrecovery/RunTexts.h"
#include "shared/DialogFunctions.h"
#include "shared/FileInformation.h"
#include "shared/Globals.h"
#include "shared/LanguageStrings.h"
#include "shared/PictureHelpers.h"
#include "shared/VolumeHelpers.h"
#include "devices/DriveTexts.h"

namespace L = gVarnholtLanguageStrings;

namespace {

// One picker column per category; it sizes the picture table, the list's columns and its single
// row, and matches the five characters of the filter.
constexpr int kPickerColumns = 5;

struct CategoryPictures {
  const char* picture;
  const char* mask;
};
// Icon and mask names for each column, in column order.
constexpr CategoryPictures kCategoryPictures[kPickerColumns] = {
    {"iconsalvagefile", "iconsalvagefilemask"},     {"iconsalvagepod", "iconsalvagepodmask"},
    {"iconsalvagecamera", "iconsalvagecameramask"}, {"iconsalvageoffice", "iconsalvageofficemask"},
    {"iconsalvagemovie", "iconsalvagemoviemask"},
};

// The filter character of a picker column is "1": that category is chosen.
bool columnChosen(int column) {
  const std::string& filter = PellmarFunctions::gPrefs_SalvageFilter;
  // A negative column, or one past the filter's end, reads as not chosen; with the filter "10100"
  // columns 0 and 2 are chosen.
  return column >= 0 && static_cast<size_t>(column) < filter.size() && filter[column] == '1';
}

}  // namespace

// Every window between its constructor and destructor is listed here, so that SetSalvageFilter can
// repaint them all.
std::vector<PellmarUndeleteWindow*>& PellmarUndeleteWindow::openWindows() {
  static std::vector<PellmarUndeleteWindow*> windows;
  return windows;
}

PellmarUndeleteWindow* PellmarUndeleteWindow::Open(const std::string& device,
                                                   const std::string& title) {
  // An invalid BSD name, no drive list, or a device the list lacks each ends with a dialog and no
  // window.
  const bool listed = platform::IsValidBsdName(device) && gDriveFunctions::gDrives &&
                      gDriveFunctions::gDrives->GetItem(device);
  if (!listed) {
    gDialogFunctions::Global_Dialog(QuickRecoveryTexts::kText_DeviceNotInList(gDriveFunctions::DeviceWords(device)));
    return nullptr;
  }
  auto* window = new PellmarUndeleteWindow(device, title);
  // The window deletes itself once closed, so the returned pointer is valid only until then.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->Show();
  return window;
}

// title_ is set before the body runs, since UndeleteMode reads it below.
PellmarUndeleteWindow::PellmarUndeleteWindow(const std::string& device, const std::string& title)
    : title_(title) {
  CreateControls();
  // From here SetSalvageFilter repaints this window too, through the ListBox1 that CreateControls
  // has just made.
  openWindows().push_back(this);

  // The list holds one row of five empty cells; the cell painters draw its pictures.
  ListBox1->AddRow(std::vector<std::string>(kPickerColumns));
  setWindowTitle(QString::fromStdString(title));
  PushButton1->SetCaption(title);
  // The description follows the title: a title equal to the Undelete caption, in any case, gives
  // the undelete text, any other title the salvage one.
  StaticText1->SetText(UndeleteMode() ? L::kText_DescriptionUndelete()
                                      : L::kText_DescriptionSalvage());
  thedevice = device;

  // Without a drive record every property reads as an empty string.
  const gTypeValuePtr record =
      gDriveFunctions::gDrives ? gDriveFunctions::gDrives->GetItem(thedevice) : nullptr;
  const auto property = [&](std::string_view key) {
    return record ? record->GetProperty(key) : std::string();
  };
  dablocksizeyo = property("Preferred Block Size");
  // An HFS device uses 4096 whatever block size its record gives.
  if (gDriveFunctions::gDrive_CheckForHFS(thedevice)) dablocksizeyo = "4096";
  devsize = tovrin::Val(property("Size"));

  myformat = gDriveFunctions::MediaWord(thedevice, property("IOMediaIcon"));
  // Only a device with a kept volume has its space read here; Canvas1_Paint draws that volume
  // before anything else.
  if (const auto volume = gVarnholtGlobals1::FS_FindKeptVolume(thedevice))
    VarnholtGlobals_FileSystem1::FS_ReadVolumeSpace(*volume, Canvas1);

  // Opening a window resets the shared filter to every category, in every open window.
  SetSalvageFilter(std::string(PellmarFunctions::kAllCategories));
  // The prelaunch runs only when a call is set.
  if (quickrecovery::Companions().prelaunch) quickrecovery::Companions().prelaunch();
  SetSalvageFilter(std::string(PellmarFunctions::kAllCategories));
}

// Taken out of the list so that SetSalvageFilter never reaches a deleted window.
PellmarUndeleteWindow::~PellmarUndeleteWindow() {
  auto& windows = openWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

bool PellmarUndeleteWindow::UndeleteMode() const {
  return tovrin::eqNoCase(title_, L::kCaption_Undelete());
}

// The filter is one program-wide value: it is stored, then the list and body of each open window
// are repainted.
void PellmarUndeleteWindow::SetSalvageFilter(const std::string& filter) {
  PellmarFunctions::gPrefs_SalvageFilter = filter;
  for (PellmarUndeleteWindow* window : openWindows()) {
    window->ListBox1->viewport()->update();
    window->update();
  }
}

void PellmarUndeleteWindow::CreateControls() {
  setWindowTitle(QString::fromStdString(L::kCaption_Undelete()));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(230, 230, 230));
  setPalette(colours);
  setAutoFillBackground(true);
  setContentSize(kWidth, kHeight);
  setFixedSize(size());
  const QFont small = fw::Graphics::fontNamed("SmallSystem", 0);

  Rectangle1 = new fw::Canvas;
  Rectangle1->Paint = [](fw::Graphics& g) {
    g.setForeColor(Qt::white);
    g.FillRect(0, 0, g.Width(), g.Height());
  };
  place(Rectangle1, 0, 318, 510, 60);

  PushButton1 = new fw::PushButton(L::kCaption_Undelete());
  PushButton1->setFont(small);
  PushButton1->setToolTip(QString::fromStdString(L::kText_ButtonSalvageScan()));
  PushButton1->SetDefault(true);
  PushButton1->Action = [this] { PushButton1_Action(); };
  place(PushButton1, 100, 333, 310, 30, LockLeft | LockRight | LockBottom);

  // The closing line leaves the sudo ticket in place; the words of a refusal are not used here.
  gAuthenticatedShell1.KillWhenDone = false;
  gAuthenticatedShell1.OnGotLine(
      [this](const std::string& line) { gAuthenticatedShell1_GotLine(line); });
  gAuthenticatedShell1.OnDone([this] { gAuthenticatedShell1_Done(); });
  gAuthenticatedShell1.OnRefused([this](const std::string&) { gAuthenticatedShell1_Refused(); });

  Canvas1 = new fw::Canvas;
  Canvas1->Paint = [this](fw::Graphics& g) { Canvas1_Paint(g); };
  place(Canvas1, 5, 35, 500, 100);

  // Both timers fire every 500 ms once switched on, and they start off.
  for (fw::Timer* timer : {&Timer_RanOutOfSpace, &Timer_CompletedScanning}) {
    timer->SetPeriod(500);
    timer->SetMode(fw::TimerMode::Off);
  }
  Timer_RanOutOfSpace.OnAction([this] { Timer_RanOutOfSpace_Action(); });
  Timer_CompletedScanning.OnAction([this] { Timer_CompletedScanning_Action(); });

  StaticText1 = new fw::StaticText;
  StaticText1->setFont(small);
  StaticText1->setWordWrap(true);
  StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // The constructor replaces this with the description of the window's mode.
  StaticText1->SetText(L::kText_DescriptionSalvageFilter());
  place(StaticText1, 5, 250, 500, 78);

  ListBox1 = new fw::ListBox;
  ListBox1->SetColumnCount(kPickerColumns);
  ListBox1->SetColumnWidths("100,100,100,100,100");
  ListBox1->SetDefaultRowHeight(100);
  ListBox1->SetHasHeading(false);
  ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox1->setFocusPolicy(Qt::NoFocus);
  ListBox1->SetMultipleSelection(false);
  ListBox1->setToolTip(QString::fromStdString(L::kText_DescriptionSalvageFilter()));
  ListBox1->CellBackgroundPaint = [this](fw::Graphics& g, int row, int column) {
    return ListBox1_CellBackgroundPaint(g, row, column);
  };
  ListBox1->CellTextPaint = [this](fw::Graphics& g, int row, int column, int x, int y) {
    return ListBox1_CellTextPaint(g, row, column, x, y);
  };
  ListBox1->CellClick = [this](int row, int column, int x, int y) {
    return ListBox1_CellClick(row, column, x, y);
  };
  place(ListBox1, 5, 143, 500, 100);

  for (const int index : {3, 0}) {
    auto* strip = new fw::Canvas;
    strip->Paint = [this, index](fw::Graphics& g) { back_Paint(index, g); };
    strip->MouseDown = [this, index](int x, int y) { return back_MouseDown(index, x, y); };
    place(strip, 0, index == 0 ? 0 : 378, 510, 28);
    back[index] = strip;
  }

  // Closing from the File menu is handled here.
  AddMenuHandler("FileClose", [this] { return _FileClose_Action(); });
}

// A kept volume is drawn first; otherwise the drive record draws itself, and with no drive list
// nothing is drawn.
void PellmarUndeleteWindow::Canvas1_Paint(fw::Graphics& g) {
  // The mounts as last read: the device watcher reads them again when they change.
  if (const auto volume = gVarnholtGlobals1::FS_FindKeptVolume(thedevice)) {
    // Painted again when its device answers.
    VarnholtGlobals_FileSystem1::FS_DrawData(volume, g, 0, Canvas1);
    return;
  }
  if (!gDriveFunctions::gDrives) return;
  if (const gDriveTypeValuePtr record = AsDriveRecord(gDriveFunctions::gDrives->GetItem(thedevice)))
    record->DrawData(g);
}

// The chosen column gets the pressed tile, the others the plain one.
bool PellmarUndeleteWindow::ListBox1_CellBackgroundPaint(fw::Graphics& g, int, int column) {
  if (const fw::PicturePtr tile = fw::PictureStore::get(columnChosen(column) ? "tiledown" : "tile"))
    g.DrawPicture(*tile, 0, 0);
  return true;
}

bool PellmarUndeleteWindow::ListBox1_CellTextPaint(fw::Graphics& g, int, int column, int, int) {
  // A column outside the table gets no icon but still a mark.
  if (column >= 0 && column < kPickerColumns) {
    const fw::PicturePtr icon = fw::PictureStore::get(kCategoryPictures[column].picture);
    const fw::PicturePtr mask = fw::PictureStore::get(kCategoryPictures[column].mask);
    gVarnholtGlobals1::Graphics_DrawReflectedIcon(&g, icon.get(), mask.get(), 15, 5, 128, 128);
  }
  const bool chosen = columnChosen(column);
  const fw::PicturePtr mark = fw::PictureStore::get(chosen ? "buttontick" : "buttoncross");
  const fw::PicturePtr markMask =
      fw::PictureStore::get(chosen ? "buttontickmask" : "buttoncrossmask");
  // Without both mark pictures nothing more is drawn.
  if (!mark || !markMask) return false;
  // The 48 by 48 mark is drawn halved, at 24 by 24 from (60, 16).
  g.DrawPicture(gVarnholtGlobals1::Graphics_GetPicture(*mark, *markMask), 60, 16, 24, 24, 0, 0, 48,
                48);
  return false;
}

bool PellmarUndeleteWindow::ListBox1_CellClick(int, int column, int, int) {
  // The clicked column decides the new filter, which every open window then shows.
  SetSalvageFilter(PellmarFunctions::SalvageFilterForCell(column));
  fw::PlaySound(Globals::kClickSound);
  return false;
}

void PellmarUndeleteWindow::back_Paint(int index, fw::Graphics& g) {
  // The edge picture is stretched over the whole strip.
  if (const fw::PicturePtr edge = fw::PictureStore::get("bottomedge"))
    g.DrawPicture(*edge, 0, 0, g.Width(), g.Height(), 0, 0, edge->Width(), edge->Height());
  const std::string text = index == 0 ? L::kCaption_Source() : L::kText_VarnholtCopyright();
  g.setTextFont("SmallSystem");
  g.setTextSize(0);
  const int width = static_cast<int>(g.StringWidth(text));
  // Centred across the strip: with a strip 510 wide and a text 100 wide it starts at 205, on a
  // baseline at 18.
  g.DrawString(text, g.Width() / 2 - width / 2, 18);
}

bool PellmarUndeleteWindow::back_MouseDown(int index, int, int) {
  // Only the bottom strip answers a click.
  if (index == 3) fw::ShowURL(L::kCaption_VarnholtURL());
  return false;
}

void PellmarUndeleteWindow::Event_Activate() {
  // The filter is shared with every work window; show what it is now.
  ListBox1->viewport()->update();
}

bool PellmarUndeleteWindow::_FileClose_Action() {
  Close();
  return true;
}

void PellmarUndeleteWindow::Event_Open() {
  // sudo's sign-in takes a moment: it is over before the user presses Start.
  Shell_SignIn();
}

void PellmarUndeleteWindow::Event_Close() {
  // The timers go off first so that no pending action runs while the run is taken down; then the
  // running flag clears, the progress sheet closes and the tools are stopped.
  Timer_CompletedScanning.SetMode(fw::TimerMode::Off);
  Timer_RanOutOfSpace.SetMode(fw::TimerMode::Off);
  executing = false;
  Progress_Close();
  stopTools();
}
