/*
 * A splash window shown at start-up. Instance makes it on first use, and the QPointer drops it
 * once Event_Close's deleteLater has run, so IsOpen then turns false. It closes on any key, any
 * click or the close command, and after three seconds through Timer1. Holding Control and Shift as
 * it opens arms Timer2, whose action asks where to write the log.
 */
#include "shared/StartupWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "framework/FileType.h"
#include "framework/Graphics.h"
#include "framework/Keyboard.h"
#include "framework/Picture.h"
#include "shared/FileSystemHelpers.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"
#include "shared/VarnAppGlobals.h"

QPointer<gStartupWindow> gStartupWindow::instance_;

gStartupWindow& gStartupWindow::Instance() {
  // A closed splash is deleted and its pointer reset, so a call after that builds a new window.
  if (!instance_) instance_ = new gStartupWindow;
  return *instance_;
}

bool gStartupWindow::IsOpen() { return !instance_.isNull(); }

gStartupWindow::gStartupWindow() : fw::Window(nullptr, false) {
  setWindowTitle(QString::fromStdString(VarnAppGlobals::kApplication_Name()));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  setPalette(colours);
  setAutoFillBackground(true);
  setContentSize(kWidth, kHeight);
  setFixedSize(size());
  // Centred on the primary screen's free area; when there is no screen it stays where it was
  // placed by default.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  CreateControls();
  AddMenuHandlers();
}

void gStartupWindow::CreateControls() {
  const auto paintPicture = [](const char* name) {
    return [name](fw::Graphics& g) {
      if (fw::PicturePtr picture = fw::PictureStore::get(name)) g.DrawPicture(*picture, 0, 0);
    };
  };
  Canvas1 = new fw::Canvas;
  Canvas1->Paint = [this](fw::Graphics& g) { Canvas1_Paint(g); };
  place(Canvas1, 236, 36, 128, 128);

  // Each label spans the full width and is centred, starting at the given top.
  const auto label = [this](int top, int height, bool bold) {
    auto* text = new fw::StaticText;
    text->setFont(fw::Graphics::fontNamed("SmallSystem", 0, bold));
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    place(text, 0, top, kWidth, height);
    return text;
  };
  StaticText1 = label(168, 20, true);
  StaticText1->SetText(VarnAppGlobals::kApplication_Name());
  StaticText1->setWordWrap(false);
  StaticText2 = label(183, 20, false);
  StaticText2->SetText(VarnAppGlobals::kApplication_Version);
  StaticText2->setWordWrap(false);
  StaticText3 = label(220, 20, false);
  StaticText3->SetText(gVarnholtLanguageStrings::kText_VarnholtCopyright());

  Timer1.OnAction([this] { Timer1_Action(); });
  // Fires once after 3000 ms; Timer1_Action then closes the splash unless gDoneStartup is set.
  Timer1.SetPeriod(3000);
  Timer1.SetMode(fw::TimerMode::Single);
  Timer2.OnAction([] { Timer2_Action(); });
  // No mode is set here: only Event_Open arms this timer, and only for one shot.
  Timer2.SetPeriod(1000);

  Canvas2 = new fw::Canvas;
  Canvas2->Paint = paintPicture("iconmac");
  place(Canvas2, 10, 36, 95, 128);
  Canvas3 = new fw::Canvas;
  Canvas3->Paint = paintPicture("iconuniversal");
  place(Canvas3, 496, 36, 95, 128);
}

void gStartupWindow::AddMenuHandlers() {
  AddMenuHandler("FileClose", [this] {
    Close();
    return false;
  });
}

void gStartupWindow::Event_Open() {
  // Both keys must be held as the window opens; the log-file question then comes one second later.
  if (fw::Keyboard::AsyncControlKey() && fw::Keyboard::AsyncShiftKey())
    Timer2.SetMode(fw::TimerMode::Single);
  StaticText3->SetText(gVarnholtLanguageStrings::kText_VarnholtCopyright());
}

void gStartupWindow::Event_Close() {
  // The window goes with its timers; a log-file choice already open stays
  // open on its own, since it has no parent.
  Timer1.SetMode(fw::TimerMode::Off);
  // Both timers are stopped before deleteLater so that no action fires on a window that is about
  // to go.
  Timer2.SetMode(fw::TimerMode::Off);
  // Deletion waits for the event loop, and it also clears instance_.
  deleteLater();
}

bool gStartupWindow::Event_KeyDown(int) {
  Close();
  return false;
}

void gStartupWindow::mousePressEvent(QMouseEvent* event) {
  // Accepted so the press goes no further.
  event->accept();
  Close();
}

void gStartupWindow::Timer1_Action() {
  if (!gVarnholtGlobals1::gDoneStartup) Close();
}

void gStartupWindow::Timer2_Action() {
  // Touches no member: the splash may close (and go) while this dialog is open.
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setLabelText(QFileDialog::Accept,
                      QString::fromStdString(gVarnholtLanguageStrings::kCaption_Save()));
  dialog.setLabelText(QFileDialog::Reject,
                      QString::fromStdString(gVarnholtLanguageStrings::kCaption_Cancel()));
  dialog.setNameFilter(fw::FileTypeNamed("text/plain").nameFilter());
  // Where output goes by default, else the user's home (never the folder the
  // program happened to be started from).
  const gVarnholtGlobals1::MaybeItem folder = gVarnholtGlobals1::FS_GetOutputDefaultFolder();
  dialog.setDirectory(folder ? QString::fromStdString(folder->POSIXPath()) : QDir::homePath());
  dialog.selectFile(QString::fromStdString(VarnAppGlobals::kApplication_Name() + " Logs"));
  // Cancelling, or accepting with no file selected, counts as not chosen.
  const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  gVarnholtGlobals1::logfilestream =
      chosen ? std::filesystem::path(dialog.selectedFiles().first().toStdString())
             : std::filesystem::path();
  // With no file chosen the log goes to the screen; a chosen file leaves gLogToScreen as it was.
  if (!chosen) gVarnholtGlobals1::gLogToScreen = true;
}

void gStartupWindow::Canvas1_Paint(fw::Graphics& g) {
  fw::PicturePtr icon = fw::PictureStore::get("buttonicon");
  fw::PicturePtr mask = fw::PictureStore::get("buttoniconmask");
  // Both pictures are needed; if either is missing, nothing is drawn.
  if (!icon || !mask) return;
  // The composed picture takes the icon's size: the mask goes into its mask and the icon into its
  // picture, and the result is drawn at the canvas's corner.
  fw::Picture composed(icon->Width(), icon->Height());
  composed.maskGraphics().DrawPicture(*mask, 0, 0);
  composed.graphics().DrawPicture(*icon, 0, 0);
  g.DrawPicture(composed, 0, 0);
}
