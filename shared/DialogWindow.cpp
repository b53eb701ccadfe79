#include "shared/DialogWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "base/Text.h"
#include "shared/LanguageStrings.h"
#include "shared/VarnAppGlobals.h"

namespace {

constexpr int kIconSize = 128;
constexpr int kButtonTop = 175;

}  // namespace

gDialogWindow::gDialogWindow(const std::string& message, int height, const std::string& caption1,
                             const std::string& caption2, const std::string& caption3,
                             const char* picture)
    : fw::Window(nullptr, false), picture_(picture) {
  // A movable modal box without a close box or menu bar; only its buttons,
  // keys and File > Close (Ctrl+W) end it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint);
  setWindowTitle(QString::fromStdString(VarnAppGlobals::kApplication_Name()));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  setPalette(colours);
  setAutoFillBackground(true);
  setContentSize(kWidth, kHeight);
  CreateControls();
  AddMenuHandlers();

  const bool oneButton = tovrin::eqNoCase(caption2, gVarnholtLanguageStrings::kCaption_OK());
  PushButton3[0]->setEnabled(!oneButton);
  PushButton3[0]->setVisible(!oneButton);
  if (!oneButton) PushButton3[0]->setText(QString::fromStdString(caption2));
  PushButton3[1]->setText(QString::fromStdString(caption1));
  PushButton3[2]->setVisible(!caption3.empty());
  if (!caption3.empty()) {
    // Three buttons share the row: left, middle, right. Placed anew, so that
    // they keep these places as the box takes its height.
    PushButton3[2]->setText(QString::fromStdString(caption3));
    const int lefts[] = {105, 200, 10};
    for (int index = 0; index < 3; ++index)
      place(PushButton3[index], lefts[index], kButtonTop, 90, 30, LockBottom);
  }
  StaticText1->SetText(message);
  setHeight(height);
  setFixedSize(size());
}

void gDialogWindow::CreateControls() {
  const QFont small = fw::Graphics::fontNamed("SmallSystem", 0);

  StaticText1 = new fw::StaticText;
  StaticText1->setFont(small);
  StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  place(StaticText1, 10, 145, 280, 25, LockLeft | LockTop | LockRight | LockBottom);

  Canvas1 = new fw::Canvas;
  Canvas1->Paint = [this](fw::Graphics& g) { Canvas1_Paint(g); };
  place(Canvas1, 86, 9, kIconSize, kIconSize, 0);

  const struct {
    int index;
    int left;
    QString caption;
  } buttons[] = {{1, 160, QString::fromStdString(gVarnholtLanguageStrings::kCaption_OK())},
                 {0, 10, QString::fromStdString(gVarnholtLanguageStrings::kCaption_Cancel())},
                 {2, 10, QString()}};
  for (const auto& button : buttons) {
    auto* push = new QPushButton(button.caption);
    push->setFont(small);
    // Return and Enter belong to the window, whichever button has the focus.
    push->setAutoDefault(false);
    const int index = button.index;
    QObject::connect(push, &QPushButton::clicked, this,
                     [this, index] { PushButton3_Action(index); });
    place(push, button.left, kButtonTop, 130, 30, LockBottom);
    PushButton3[index] = push;
  }
  setDefaultButton(PushButton3[1]);
}

void gDialogWindow::Canvas1_Paint(fw::Graphics& g) {
  const QString name = picture_;
  const fw::PicturePtr icon = fw::PictureStore::get(name);
  const fw::PicturePtr mask = fw::PictureStore::get(name + "mask");
  if (!icon || !mask) return;  // the box works without its icon
  fw::Picture picture(Canvas1->width(), Canvas1->height());
  picture.maskGraphics().DrawPicture(*mask, 0, 0, picture.Width(), picture.Height(), 0, 0,
                                     mask->Width(), mask->Height());
  picture.graphics().DrawPicture(*icon, 0, 0, picture.Width(), picture.Height(), 0, 0,
                                 icon->Width(), icon->Height());
  g.DrawPicture(picture, 0, 0);
}

void gDialogWindow::PushButton3_Action(int index) {
  closeWith(index == 1 ? 1 : index == 0 ? 2 : 3);
}

void gDialogWindow::AddMenuHandlers() {
  AddMenuHandler("FileClose", [this] {
    closeWith(2);
    return false;
  });
  // The message as text, for the user to keep or pass on; the box stays.
  AddMenuHandler("EditCopy", [this] {
    QApplication::clipboard()->setText(StaticText1->text());
    return true;
  });
}

void gDialogWindow::closeWith(int chosen) {
  choice = chosen;
  result = chosen == 1;
  Close();
}

bool gDialogWindow::Event_KeyDown(int key) {
  if (key == 13 || key == 3)
    closeWith(1);
  else if (key == 27)
    closeWith(2);
  return false;
}

void gDialogWindow::Event_Deactivate() {
  // Brought forward once, after the event that took the front has run its
  // course, and only while no other modal window is on top: two boxes that
  // each took the front back at once would pass it between them for ever.
  if (!isVisible() || comingForward_) return;
  comingForward_ = true;
  QTimer::singleShot(0, this, [this] {
    comingForward_ = false;
    QWidget* topModal = QApplication::activeModalWidget();
    if (isVisible() && !isActiveWindow() && (!topModal || topModal == this)) Show();
  });
}

void gDialogWindow::Event_Resized() {
  if (!Canvas1) return;  // resized while the controls are being made
  Canvas1->move(static_cast<int>(Width() / 2.0 - Canvas1->width() / 2.0), Canvas1->y());
}

void gDialogWindow::showEvent(QShowEvent* event) {
  // Centred on the screen that holds the window the user was working in.
  QWidget* front = QApplication::activeWindow();
  QScreen* screen = front ? front->screen() : QGuiApplication::primaryScreen();
  if (screen) move(screen->availableGeometry().center() - rect().center());
  fw::Window::showEvent(event);
}
