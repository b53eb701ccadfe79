// Window1's construction: window properties, the controls at their designed
// places, and the handlers that only decorate (the slide, the bottom band,
// the welcome texts).
#include "app/Window1.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "base/Text.h"
#include "shared/Globals.h"
#include "shared/LanguageStrings.h"
#include "shared/VarnAppGlobals.h"

namespace texts = gVarnholtLanguageStrings;

namespace {

// The main window that Instance and Current hand out. The constructor sets it, and the destructor
// clears it only while it still points at the window being destroyed, so an older window's
// destruction cannot clear a newer one.
Window1* openWindow = nullptr;

// Builds a label in the SmallSystem font at the given size. multiLine turns word wrap on, and
// enabled false creates it disabled, as the mode descriptions stay until UpdateData enables them.
fw::StaticText* staticText(const std::string& text, int size, bool bold, bool underline,
                           Qt::Alignment align, bool multiLine, bool enabled) {
  auto* label = new fw::StaticText;
  label->SetText(text);
  QFont font = fw::Graphics::fontNamed("SmallSystem", size, bold);
  font.setUnderline(underline);
  label->setFont(font);
  // Top is added to every alignment, so the text of a label taller than its text starts at the
  // label's top edge.
  label->setAlignment(align | Qt::AlignTop);
  label->setWordWrap(multiLine);
  label->setEnabled(enabled);
  return label;
}

fw::PushButton* pushButton(const std::string& caption, bool bold, bool enabled) {
  auto* button = new fw::PushButton(caption);
  button->setFont(fw::Graphics::fontNamed("SmallSystem", 18, bold));
  button->setEnabled(enabled);
  return button;
}

}  // namespace

Window1::Window1() {
  // Recorded before any control is built, so Current and Instance find this window while it is
  // still being constructed; Layout fixes the 900×645 content before CreateControls places
  // controls at absolute positions in it.
  openWindow = this;
  Layout();
  CreateControls();
  bindMenuHandlers();
}

Window1::~Window1() {
  if (openWindow == this) openWindow = nullptr;
}

// Builds a window only when none is open; the constructor stores itself in openWindow, so the
// pointer from new is not kept here.
Window1& Window1::Instance() {
  if (!openWindow) new Window1;
  return *openWindow;
}

Window1* Window1::Current() { return openWindow; }

void Window1::Layout() {
  setWindowTitle(QString::fromStdString(VarnAppGlobals::kApplication_Name()));
  // A normal top-level window with a taskbar entry; it keeps its designed size.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // Closing deletes the window, and the destructor then clears openWindow, so the next Instance
  // call builds a fresh one.
  setAttribute(Qt::WA_DeleteOnClose);
  // The window's whole size is fixed to what the 900×645 content gives, so the absolute positions
  // below stay valid.
  setContentSize(900, 645);
  setFixedSize(size());
  // The content widget paints the palette's white background only because auto-fill is turned on.
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  content()->setAutoFillBackground(true);
  // The window's centre is moved onto the centre of the primary screen's available area; with no
  // primary screen it stays where it is.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void Window1::CreateControls() {
  DriveArbiter.SetMode(fw::TimerMode::Multiple);
  DriveArbiter.SetPeriod(1000);
  DriveArbiter.BuildDriveList = [this] { DriveArbiter_BuildDriveList(); };
  gDriveBuildDriveListClass1.SetPriority(5);
  gDriveBuildDriveListClass1.allowcd = true;
  // Start makes the bar busy (maximum 0), GotQuantity sets its maximum to the count and GotDevice
  // its value to the step; Complete runs UpdateData, which enables the modes and starts a refill.
  gDriveBuildDriveListClass1.Start = [this] { gDriveBuildDriveListClass1_Start(); };
  gDriveBuildDriveListClass1.Complete = [this] { gDriveBuildDriveListClass1_Complete(); };
  gDriveBuildDriveListClass1.GotDevice = [this](int32_t step) {
    gDriveBuildDriveListClass1_GotDevice(step);
  };
  gDriveBuildDriveListClass1.GotQuantity = [this](int32_t n) {
    gDriveBuildDriveListClass1_GotQuantity(n);
  };

  back3 = new fw::Canvas;
  back3->Paint = [this](fw::Graphics& g) { back_Paint(g); };
  // The band spans x -1 to 901 and y 618 to 646, one pixel past the left, right and bottom edges
  // of the 900×645 content.
  place(back3, -1, 618, 902, 28);
  // Thread1 refills the device lists when Setup_Pops runs it; ExploreOpener opens the explore
  // windows the Explore button queues.
  Thread1.OnRun([this] { Thread1_Run(); });
  ExploreOpener.OnRun([this] { ExploreOpener_Run(); });

  // Busy only while a search runs (the builder's Start): a busy bar is drawn
  // again many times a second, and the watcher starts no search while the
  // program is not in front.
  progress = new fw::ProgressBar;
  progress->SetMaximum(100);
  place(progress, 380, 570, 490, 12);

  Canvas2 = new fw::Canvas;
  // A slide is picked at random on every paint, so each repaint, such as the one after every page
  // turn, may show another.
  Canvas2->Paint = [this](fw::Graphics& g) { Canvas2_Paint(g); };
  place(Canvas2, 10, 345, 290, 270);

  // Its text and the title's may hold #kApplication_Name, which StaticText2_Open replaces once
  // both labels exist.
  StaticText2[1] = staticText(Globals::kApplication_MainWindowText(), 0, false, false,
                              Qt::AlignLeft, true, true);
  place(StaticText2[1], 10, 50, 330, 283);
  StaticText2[0] = staticText(texts::kCaption_WelcomeToApplicationName(), 18, true, false,
                              Qt::AlignHCenter, true, true);
  place(StaticText2[0], 10, 10, 330, 25);
  // Page 0 is the mode choice and page i + 1 the device page of mode i, the numbering MoveToStage2
  // and PagePanel1_Change rely on.
  PagePanel1 = new fw::PagePanel(4);
  place(PagePanel1, 360, 0, 530, 570);

  // Both fill desc without overlap: the mode page takes 0 to 2 and 5, 4, 3, the device pages 6, 7,
  // 8, then 12, 11, 9, then 14, 13, 10, so each of the 15 entries is used once.
  createModePage();
  createDevicePages();

  // The builder's events replace the idle caption with the searching one, and UpdateData empties
  // it.
  status = staticText(texts::kCaption_Idle(), 0, false, false, Qt::AlignHCenter, false, false);
  place(status, 380, 590, 490, 20, LockLeft | LockBottom);
  Separator1 = new fw::Separator;
  place(Separator1, 345, 10, 10, 600);

  Shell1.KillWhenDone = true;
  // Every line the shell prints makes the program beep; Event_Open queues the command it runs.
  Shell1.OnGotLine([this](const std::string& line) { Shell1_GotLine(line); });

  // Run only now: they index StaticText2 and buttons, whose entries are null until built above.
  for (int i = 0; i < 2; ++i) StaticText2_Open(i);
  for (int i = 0; i < 3; ++i) buttons_Open(i);
  // Bound last, because PagePanel1_Change focuses a device list and repaints Canvas2, so both must
  // exist.
  PagePanel1->Change = [this] { PagePanel1_Change(); };
}

// Each mode row starts at its top (47, 207, 368) with a 128×128 picture button; the heading sits
// at that top, the description 20 below and the radio 108 below, e.g. 47 + 108 = 155.
void Window1::createModePage() {
  const struct {
    int top;
    std::string heading, description, radio;
  } modes[] = {{47, texts::kCaption_RecoverDeletedFiles(), texts::kText_DescriptionUndelete(),
                texts::kCaption_Recover()},
               {207, texts::kCaption_SalvageAllFiles(), texts::kText_DescriptionSalvage(),
                texts::kCaption_Salvage()},
               {368, texts::kCaption_ExploreADrive(), texts::kText_DescriptionSalvageExpert(),
                texts::kCaption_Expert()}};
  const int radioTops[] = {155, 315, 476};
  QWidget* page = PagePanel1->Page(0);
  for (int i = 0; i < 3; ++i) {
    buttons[i] = new gCanvasButton;
    // Both callbacks capture i by value, so each button reports its own index.
    buttons[i]->RefreshWindow = [this, i] { buttons_RefreshWindow(i); };
    buttons[i]->Action = [this, i] { buttons_Action(i); };
    place(buttons[i], 370, modes[i].top, 128, 128, LockLeft | LockTop, page);
    // Headings take desc 5, 4, 3 so that desc[i] for i from 0 to 2 is mode i's description, the
    // index rad_Action and UpdateData use.
    desc[5 - i] = staticText(modes[i].heading, 0, true, true, Qt::AlignLeft, false, false);
    place(desc[5 - i], 510, modes[i].top, 370, 20, LockLeft | LockTop, page);
    desc[i] = staticText(modes[i].description, 0, false, false, Qt::AlignLeft, true, false);
    place(desc[i], 510, modes[i].top + 20, 370, 65, LockLeft | LockTop, page);
    rad[i] = new fw::RadioButton(modes[i].radio);
    rad[i]->setFont(fw::Graphics::fontNamed("SmallSystem", 0));
    place(rad[i], 510, radioTops[i], 370, 20, LockLeft | LockTop, page);
    SetTabIndex(rad[i], 17 + i);
  }
  // Chosen before the actions are bound: the window opens on the mode page.
  rad[2]->SetValue(true);
  // Each radio's action enables only the chosen mode's description and turns to that mode's device
  // page.
  for (int i = 0; i < 3; ++i) rad[i]->Action = [this, i] { rad_Action(i); };
  PushButton2 = pushButton(texts::kCaption_Start(), true, true);
  PushButton2->SetDefault(true);
  // Fires on the press, before the action: each action button is enabled only when its list has
  // exactly one selected row, so the page Start opens shows its button in step.
  connect(PushButton2, &QPushButton::pressed, this, [this] { PushButton2_MouseDown(); });
  PushButton2->Action = [this] { PushButton2_Action(); };
  place(PushButton2, 370, 520, 510, 30, LockLeft | LockTop, page);
  SetTabIndex(PushButton2, 22);
}

// The table gives each device page its heading, description and action caption, the desc indices
// it fills and the tab indices of its list and Prev.
void Window1::createDevicePages() {
  const struct {
    std::string heading, description, action;
    int descHeading, descText, descSelect;
    int listTab, prevTab;  // the action button's tab index is 0 on every page
  } pages[] = {{texts::kCaption_RecoverDeletedFiles(), texts::kText_DescriptionUndelete(),
                texts::kCaption_Recover(), 6, 7, 8, 3, 27},
               {texts::kCaption_SalvageAllFiles(), texts::kText_DescriptionSalvage(),
                texts::kCaption_Salvage(), 12, 11, 9, 4, 5},
               {texts::kCaption_ExploreADrive(), texts::kText_DescriptionSalvageExpert(),
                texts::kCaption_Explore(), 14, 13, 10, 4, 5}};
  for (int i = 0; i < 3; ++i) {
    QWidget* page = PagePanel1->Page(i + 1);
    const auto& p = pages[i];
    desc[p.descHeading] = staticText(p.heading, 18, true, true, Qt::AlignHCenter, false, false);
    // The label's font is then replaced by the System font, 18, bold and underlined, built by a
    // lambda called at once.
    desc[p.descHeading]->setFont([&] {
      QFont font = fw::Graphics::fontNamed("System", 18, true);
      font.setUnderline(true);
      return font;
    }());
    place(desc[p.descHeading], i == 2 ? 370 : 380, 10, 490, 40, LockLeft | LockTop, page);
    desc[p.descText] = staticText(p.description, 0, false, false, Qt::AlignLeft, true, false);
    place(desc[p.descText], 380, 50, 490, 65, LockLeft | LockTop, page);

    auto* list = new fw::ListBox;
    list->setFont(fw::Graphics::fontNamed("SmallSystem", 0));
    list->SetHasHeading(false);
    list->SetDefaultRowHeight(48);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both paint callbacks ignore the column arguments and pass the list's index, so each list
    // finds its rows through its own names vector and the current drive list at paint time.
    list->CellTextPaint = [this, i](fw::Graphics& g, int row, int, int, int) {
      return PopupMenu1_CellTextPaint(i, g, row);
    };
    list->CellBackgroundPaint = [this, i](fw::Graphics& g, int row, int) {
      return PopupMenu1_CellBackgroundPaint(i, g, row);
    };
    // Any selection enables the page's action button; none disables it.
    list->Change = [this, i] { PopupMenu1_Change(i); };
    // The drive records draw grey and black text over the selection: a light highlight keeps it
    // readable.
    QPalette light = list->palette();
    // Only the active and inactive groups change; lighter(170) gives a highlight about 70%
    // brighter.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      light.setColor(group, QPalette::Highlight,
                     light.color(group, QPalette::Highlight).lighter(170));
    list->setPalette(light);
    PopupMenu1[i] = list;
    place(list, 380, 120, 490, 360, LockLeft | LockTop, page);

    // Said in the empty list: why it is empty.
    emptyListNotes[i] = staticText("", 0, false, false, Qt::AlignHCenter, true, true);
    // The note lives on the list's viewport, inside its visible area; mouse events pass through it
    // to the list.
    emptyListNotes[i]->setParent(list->viewport());
    emptyListNotes[i]->setGeometry(30, 40, 430, 100);
    emptyListNotes[i]->setAttribute(Qt::WA_TransparentForMouseEvents);

    desc[p.descSelect] =
        staticText(texts::kText_SelectADrive(), 0, false, false, Qt::AlignHCenter, false, true);
    place(desc[p.descSelect], 380, 490, 490, 20, LockLeft | LockTop, page);
    // Prev buttons use entries 1 to 3, one per device page, and entry 0 stays null; every Prev
    // returns to the mode page.
    prevbutton[i + 1] = pushButton(texts::kCaption_Previous(), false, true);
    // Escape turns back from the Recover and Salvage pages; the Explore page's Prev is no cancel
    // button.
    prevbutton[i + 1]->SetCancel(i < 2);
    prevbutton[i + 1]->Action = [this, i] { prevbutton_Action(i + 1); };
    place(prevbutton[i + 1], 380, 520, 240, 30, LockLeft | LockTop, page);
    // Created disabled; a selection, Start's press or a refill that finds the selected device
    // again enables it.
    PushB[i] = pushButton(p.action, true, false);
    PushB[i]->Action = [this, i] { PushB_Action(i); };
    place(PushB[i], 630, 520, 240, 30, LockLeft | LockTop, page);
    SetTabIndex(PushB[i], 0);
    SetTabIndex(list, p.listTab);
    SetTabIndex(prevbutton[i + 1], p.prevTab);
    // Needs PopupMenu1[i] and emptyListNotes[i] set above; with no refill completed yet, the note
    // shows the searching caption over the empty list.
    showWhyEmpty(i);
  }
}

void Window1::back_Paint(fw::Graphics& g) {
  const fw::PicturePtr band = fw::PictureStore::get("bottomedge");
  if (!band) return;
  g.DrawPicture(*band, 0, 0, g.Width(), g.Height(), 0, 0, band->Width(), band->Height());
  g.setForeColor(QColor(0, 0, 0));
  g.DrawRect(0, 0, g.Width(), g.Height());
  g.setTextFont("SmallSystem");
  g.setTextSize(0);
  const std::string copyright = texts::kText_VarnholtCopyright();
  const int width = static_cast<int>(g.StringWidth(copyright));
  g.DrawString(copyright, static_cast<int>(g.Width() / 2.0 - width / 2.0), 18);
}

void Window1::Canvas2_Paint(fw::Graphics& g) {
  static const char* const slides[] = {"page1slide1", "page1slide2", "page1slide3", "page2slide1",
                                       "page2slide2", "page2slide3", "page2slide4", "page3slide1",
                                       "page3slide2", "page3slide3", "page3slide4"};
  // The upper bound is excluded, so n runs from 1 to 11 and n - 1 reaches all 11 slides; a missing
  // picture leaves the canvas unpainted.
  const int n = QRandomGenerator::global()->bounded(1, 12);
  if (const fw::PicturePtr slide = fw::PictureStore::get(slides[n - 1]))
    g.DrawPicture(*slide, 0, 0);
}

void Window1::StaticText2_Open(int index) {
  fw::StaticText* text = StaticText2[static_cast<size_t>(index)];
  text->SetText(
      tovrin::ReplaceAll(text->Text(), "#kApplication_Name", VarnAppGlobals::kApplication_Name()));
}

// Each vector holds the device names of its list's rows in row order, as applyLists fills them;
// any index other than 0 or 1 gets drive2.
std::vector<std::string>& Window1::DriveNames(int index) {
  switch (index) {
    case 0:
      return drive0;
    case 1:
      return drive1;
    default:
      return drive2;
  }
}
