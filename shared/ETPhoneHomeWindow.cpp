/*
 * Builds and shows the non-modal new-version alert. The constructor titles and sizes the window,
 * builds its controls, maps File > Close to Close(), centres the window over the active one and
 * shows it. Ticking the box saves the preference at once. The OK button opens the product page and
 * then closes the window. Closing refreshes the menu's web-check state and schedules the window's
 * deletion.
 */
#include "shared/ETPhoneHomeWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

#include "framework/Graphics.h"
#include "shared/ETPhoneHome.h"
#include "shared/LanguageStrings.h"
#include "shared/MenuItems.h"
#include "shared/Preferences.h"
#include "shared/ProgramState.h"

namespace {

QString qtext(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ETPhoneHomeWindow::ETPhoneHomeWindow() : fw::Window(nullptr, false) {
  setWindowTitle(qtext(gVarnholtLanguageStrings::kCaption_NewVersion()));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setContentSize(360, 150);
  // Locks the window at the size setContentSize produced, so the user cannot resize it and the
  // fixed control layout always fits.
  setFixedSize(size());
  CreateControls();
  AddMenuHandler("FileClose", [this] {
    Close();
    return false;
  });
  // With no active window the position is left to the window system.
  if (QWidget* front = QApplication::activeWindow())
    move(front->geometry().center() - rect().center());
  Show();
}

void ETPhoneHomeWindow::CreateControls() {
  const QFont small = fw::Graphics::fontNamed("SmallSystem", 0);
  StaticText1 = new fw::StaticText;
  StaticText1->setFont(small);
  StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  StaticText1->SetText(gVarnholtLanguageStrings::kText_NewVersion());
  place(StaticText1, 10, 10, 340, 60, 0);

  CheckBox1 =
      new QCheckBox(qtext(gVarnholtLanguageStrings::kText_DisableFutureChecksForNewVersions()));
  CheckBox1->setFont(small);
  CheckBox1->setToolTip(qtext(gVarnholtLanguageStrings::kText_CheckboxDisableFutureChecks()));
  // Every change of the box, on or off, writes the preferences straight away.
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1_Action(); });
  place(CheckBox1, 10, 70, 340, 20, 0);

  PushButton1 = new QPushButton(qtext(gVarnholtLanguageStrings::kCaption_OK()));
  PushButton1->setFont(small);
  // Turned off so that only the explicit setDefaultButton below decides which button Return
  // presses.
  PushButton1->setAutoDefault(false);
  connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
  place(PushButton1, 10, 102, 340, 35, 0);
  setDefaultButton(PushButton1);
  setTabOrder(CheckBox1, PushButton1);
}

void ETPhoneHomeWindow::CheckBox1_Action() {
  // The global is set before the preferences are written, so the saved file holds the new value.
  gVarnholtGlobals1::gPrefsDisableFutureVersionChecks = CheckBox1->isChecked();
  PreferencesModule1::Global_WritePrefs();
}

void ETPhoneHomeWindow::PushButton1_Action() {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(ETPhoneHomeModule::ProductPageURL())));
  Close();
}

void ETPhoneHomeWindow::Event_Close() {
  MenuItems::ShowWebCheckState();
  // Deferred deletion lets the closing code still running on this window finish before the object
  // goes away.
  deleteLater();
}
