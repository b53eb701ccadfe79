/*
 * Builds the format manager window and wires its events. The constructor lays out the controls and
 * binds the shell, timers, save thread and menu to member handlers. Constructor, called by the
 * opener afterwards, seeds the category bar and focuses the search field, then starts the first
 * query and fills the custom list. Event_Close, which the destructor also runs, stops every timer,
 * thread and shell the window uses.
 */
#include "formats/PellmarFormatsWindow.h"

#include "formats/SalvageState.h"
#include "framework/Graphics.h"
#include "base/Text.h"
#include "shared/LanguageStrings.h"
#include "shared/ShellModule.h"

namespace {

namespace L = gVarnholtLanguageStrings;

// Every control font comes from here; only the group box captions ask for bold.
QFont smallFont(bool bold = false) { return fw::Graphics::fontNamed("SmallSystem", 0, bold); }

}  // namespace

PellmarFormatsWindow::PellmarFormatsWindow() {
  setWindowTitle(QString::fromStdString(L::kCaption_FileTypesToInclude()));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint);
  setContentSize(kWidth, kHeight);
  // The size is fixed to the content size because every control is placed at absolute coordinates.
  setFixedSize(size());
  buildControls();

  gAuthenticatedShell4.KillWhenDone = false;
  // All shell handlers are bound before Constructor can start a query; the refusal handler drops
  // the shell's text.
  gAuthenticatedShell4.OnGotLine(
      [this](const std::string& line) { gAuthenticatedShell4_GotLine(line); });
  gAuthenticatedShell4.OnReadyToStart([this] { gAuthenticatedShell4_ReadyToStart(); });
  gAuthenticatedShell4.OnDone([this] { gAuthenticatedShell4_Done(); });
  gAuthenticatedShell4.OnRefused([this](const std::string&) { gAuthenticatedShell4_Refused(); });
  Timer1.SetPeriod(50);
  Timer1.OnAction([this] { Timer1_Action(); });
  queryTimeLimit_.OnAction([this] { QueryTimeLimit_Action(); });
  Thread1.OnRun([this] { Thread1_Run(); });
  AddMenuHandler("FileClose", [this] {
    Close();
    return true;
  });
}

// Because the destructor also runs Event_Close, each stop in it checks state first, so running it
// after a close is harmless.
PellmarFormatsWindow::~PellmarFormatsWindow() { Event_Close(); }

void PellmarFormatsWindow::buildControls() {
  GroupBox2 = new fw::GroupBox(L::kCaption_SupportFileFormats());
  GroupBox2->setFont(smallFont(true));
  place(GroupBox2, 5, 5, 520, 515);

  ListBox2 = new fw::ListBox;
  ListBox2->SetHasHeading(false);
  ListBox2->SetMultipleSelection(true);
  place(ListBox2, 15, 30, 500, 250, LockLeft | LockTop, GroupBox2);

  EditField1 = new fw::TextField;
  EditField1->SetText(L::kCaption_TypeSearchHere());
  EditField1->TextChange = [this] { EditField1_TextChange(); };
  place(EditField1, 15, 290, 500, 25, LockLeft | LockTop, GroupBox2);

  StaticText4 = new fw::StaticText;
  StaticText4->SetText(L::kText_SalvageSelectFileFormats());
  place(StaticText4, 15, 320, 500, 80, LockLeft | LockTop, GroupBox2);

  ListBox4 = new fw::ListBox;
  // Five 100-wide columns fill the 500-wide bar, and the 100-high row fills its height, so the bar
  // is one row of five cells with no scrollbars.
  ListBox4->SetColumnCount(5);
  ListBox4->SetColumnWidths("100,100,100,100,100");
  ListBox4->SetDefaultRowHeight(100);
  ListBox4->SetHasHeading(false);
  ListBox4->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox4->setFocusPolicy(Qt::NoFocus);
  ListBox4->setFrameShape(QFrame::NoFrame);
  ListBox4->setToolTip(QString::fromStdString(L::kText_DescriptionSalvageFilter()));
  ListBox4->CellBackgroundPaint = [this](fw::Graphics& g, int row, int column) {
    return ListBox4_CellBackgroundPaint(g, row, column);
  };
  ListBox4->CellTextPaint = [this](fw::Graphics& g, int row, int column, int, int) {
    return ListBox4_CellTextPaint(g, row, column);
  };
  // Only the column is passed on, since the bar has a single row.
  ListBox4->CellClick = [this](int, int column, int, int) { return ListBox4_CellClick(column); };
  place(ListBox4, 15, 410, 500, 100, LockLeft | LockTop, GroupBox2);

  GroupBox1 = new fw::GroupBox("Custom File Types");
  GroupBox1->setFont(smallFont(true));
  place(GroupBox1, 530, 5, 255, 515);

  ListBox1 = new fw::ListBox;
  ListBox1->SetColumnCount(2);
  // The name column takes whatever width the 15% column leaves.
  ListBox1->SetColumnWidths("*,15%");
  ListBox1->SetHasHeading(false);
  ListBox1->setFocusPolicy(Qt::ClickFocus);  // skipped by the Tab key
  ListBox1->KeyDown = [this](int key) { return ListBox1_KeyDown(key); };
  ListBox1->CellLostFocus = [this](int row, int column) { ListBox1_CellLostFocus(row, column); };
  place(ListBox1, 540, 30, 235, 170, LockLeft | LockTop, GroupBox1);

  // This must run before the font loop below, which uses StaticText3, ListBox3, StaticText1,
  // StaticText2 and PushButton2, none of which this method creates.
  buildLearnerControls();

  PushButton1 = new fw::PushButton(L::kCaption_Save());
  PushButton1->SetDefault(true);
  // Save stays disabled until a query delivers its list.
  PushButton1->setEnabled(false);
  PushButton1->Action = [this] { PushButton1_Action(); };
  place(PushButton1, 280, 538, 220, 30);
  setDefaultButton(PushButton1);

  // The group boxes keep their bold captions; what they hold is in the small font.
  for (QWidget* control : std::initializer_list<QWidget*>{
           ListBox2, EditField1, StaticText4, ListBox1, StaticText3, ListBox3, StaticText1,
           StaticText2, PushButton2, PushButton1})
    control->setFont(smallFont());
}

void PellmarFormatsWindow::Constructor() {
  AcceptFileDrop("any");
  // The category bar's single row of five empty cells; the paint handlers bound above draw it.
  ListBox4->AddRow(std::vector<std::string>(5));
  EditField1->setFocus();
  // The placeholder text is selected so that typing replaces it.
  EditField1->SetSelection(0, static_cast<int>(EditField1->Text().size()));
  SetButtons();
  StaticText1->SetText(
      L::kCaption_PreparingToProcess88Items(static_cast<int64_t>(FileDropped.size())));
  // SetButtons has just started a query, so GetFiles finds one in flight and only refills the
  // custom list.
  GetFiles();
}

void PellmarFormatsWindow::Event_Close() {
  // The window's timers, thread and shell end with it.
  Timer1.SetMode(fw::TimerMode::Off);
  queryTimeLimit_.SetMode(fw::TimerMode::Off);
  // Kill is skipped when Event_Close runs on Thread1 itself, as it does when Thread1_Run ends with
  // Close().
  if (Thread1.State() != fw::ThreadState::NotRunning && fw::Thread::Current() != &Thread1)
    Thread1.Kill();
  // A shell still running after its query went idle is ended too.
  if (queryState_ != QueryState::Idle || gAuthenticatedShell4.IsRunning())
    endQuery("Formats Shell");
  Shell1.Close();
  // Cleared so that learning() reports false once the window has closed.
  learning_ = false;
}
