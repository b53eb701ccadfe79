#include "privileged/AuthenticateWindow.h"

#include <pwd.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "base/Text.h"
#include "privileged/AdminRefusal.h"
#include "privileged/FixedEnvironment.h"
#include "shared/DialogFunctions.h"
#include "shared/LanguageStrings.h"
#include "shared/LogModule.h"
#include "shared/ProgramState.h"
#include "shared/VarnAppGlobals.h"

using namespace gVarnholtGlobals1;

namespace {

constexpr int kCleanUpDelay = 100;

std::string loginName() {
  const passwd* account = getpwuid(getuid());
  return account ? account->pw_name : "";
}

// A field as the terminal ends lines (CR LF) begins with the line feed of
// the line before; the tests of a field's start look past it.
std::string_view withoutLeadingLineFeed(std::string_view field) {
  if (!field.empty() && field.front() == '\n') field.remove_prefix(1);
  return field;
}

bool contains(std::string_view text, std::string_view part) {
  return tovrin::findNoCase(text, part) != std::string_view::npos;
}

}  // namespace

gAuthenticateWindow::gAuthenticateWindow(QPointer<gAuthenticateWindow>* showing)
    : fw::Window(nullptr, false) {
  Layout();
  CreateControls();
  AddMenuHandlers();
  st[0]->SetText(tovrin::ReplaceAll(gVarnholtLanguageStrings::kText_RequiresPassphrase(),
                                "#kApplication_Name", VarnAppGlobals::kApplication_Name()));
  efield[0]->setText(QString::fromStdString(loginName()));
  efield[1]->setFocus();
  privileged::UseFixedEnvironment(ShellClass1.Environment());
  ShellClass1.OnDataAvailable([this] { ShellClass1_DataAvailable(); });
  Timer1.SetPeriod(kCleanUpDelay);
  Timer1.OnAction([this] { Timer1_Action(); });
  if (showing) *showing = this;
  ShowModal();
}

std::string gAuthenticateWindow::ProbeLine() {
  return "export PS1=\"\"; sudo -k; " + gSudo + "true && echo AUTHENTICATED; echo RETRY";
}

void gAuthenticateWindow::Layout() {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  setWindowTitle(QString::fromStdString(gVarnholtLanguageStrings::kCaption_Authenticate()));
  setContentSize(430, 220);
  setMinimumContentSize(64, 64);
}

void gAuthenticateWindow::CreateControls() {
  const QFont font = fw::Graphics::fontNamed("System", 12);

  Canvas1 = new fw::Canvas;
  Canvas1->Paint = [this](fw::Graphics& g) { Canvas1_Paint(g); };
  place(Canvas1, 20, 20, 64, 64, 0);

  for (int index = 0; index < 2; ++index) {
    auto* field = new QLineEdit;
    field->setFont(font);
    efield[index] = field;
  }
  efield[0]->setReadOnly(true);
  efield[1]->setEchoMode(QLineEdit::Password);
  place(efield[0], 167, 109, 240, 25, 0);
  place(efield[1], 167, 141, 240, 25, 0);

  const struct {
    int index;
    int left, top, width, height;
    std::string text;
  } labels[] = {{1, 5, 110, 156, 20, gVarnholtLanguageStrings::kCaption_UserName()},
                {2, 5, 142, 156, 20, gVarnholtLanguageStrings::kCaption_Password()},
                {0, 101, 20, 306, 77, ""}};
  for (const auto& label : labels) {
    auto* text = new fw::StaticText;
    text->setFont(font);
    text->SetText(label.text);
    text->setAlignment(label.index == 0 ? Qt::AlignLeft | Qt::AlignTop
                                        : Qt::AlignRight | Qt::AlignVCenter);
    place(text, label.left, label.top, label.width, label.height, 0);
    st[label.index] = text;
  }
  st[1]->setWordWrap(false);
  st[2]->setWordWrap(false);
  st[0]->setFont(fw::Graphics::fontNamed("System", 12, true));

  const struct {
    int index;
    int left;
    std::string caption;
  } buttons[] = {{1, 305, gVarnholtLanguageStrings::kCaption_OK()},
                 {0, 167, gVarnholtLanguageStrings::kCaption_Cancel()}};
  for (const auto& button : buttons) {
    auto* push = new QPushButton(QString::fromStdString(button.caption));
    push->setFont(font);
    push->setAutoDefault(false);  // Return belongs to the window's default button
    const int index = button.index;
    QObject::connect(push, &QPushButton::clicked, this, [this, index] { pb_Action(index); });
    place(push, button.left, 175, 100, 30, 0);
    pb[index] = push;
  }
  setDefaultButton(pb[1]);
  setTabOrder(efield[0], efield[1]);
  setTabOrder(efield[1], pb[1]);
  setTabOrder(pb[1], pb[0]);
}

void gAuthenticateWindow::AddMenuHandlers() {
  AddMenuHandler("FileClose", [this] {
    Close();
    return false;
  });
}

void gAuthenticateWindow::Canvas1_Paint(fw::Graphics& g) {
  const fw::PicturePtr icon = fw::PictureStore::get("buttonicon");
  const fw::PicturePtr mask = fw::PictureStore::get("buttoniconmask");
  if (!icon || !mask) return;  // the window works without its picture
  fw::Picture masked(icon->pixels());
  masked.Mask() = mask->pixels().scaled(icon->Width(), icon->Height());
  g.DrawPicture(masked, 0, 0, g.Width(), g.Height(), 0, 0, icon->Width(), icon->Height());
}

void gAuthenticateWindow::pb_Action(int index) {
  if (index == 1) {
    gRootPass = efield[1]->text().toStdString();
    enableButtons(false);
    startProbe();
  } else if (index == 0 && Timer1.Mode() == fw::TimerMode::Off) {  // not once the clean-up is armed
    result = false;
    gDoQuit = true;
    // A password that sudo has not accepted is not kept.
    gRootPass = std::string(kNoPasswordMarker);
    Timer1.SetMode(fw::TimerMode::Single);
  }
}

// A fresh bash for every try: the earlier try's shell and everything it
// printed are gone before the new probe is written.
void gAuthenticateWindow::startProbe() {
  ShellClass1.Close();
  ShellClass1.ReadAll();
  buffer_.Clear();
  answered_ = false;
  probing_ = ShellClass1.Execute("bash") && ShellClass1.WriteLine(ProbeLine());
  if (!probing_) refused("The password could not be checked: bash did not start");
}

void gAuthenticateWindow::ShellClass1_DataAvailable() {
  buffer_.Append(ShellClass1.ReadAll());
  do {
    while (probing_) {
      const auto field = buffer_.NextLine();
      if (!field) break;
      applyRules(*field);
    }
  } while (probing_ && buffer_.TakePromptAsLine());
}

void gAuthenticateWindow::applyRules(const std::string& field) {
  const std::string_view start = withoutLeadingLineFeed(field);
  if (contains(field, "Sorry, try again.") || tovrin::startsWithNoCase(start, "RETRY")) {
    refused("Resetting Password from the Authentication Window");
  } else if (contains(field, "Login incorrect")) {
    refused("Resetting Password from the Authentication Window This time from login incorrect");
  } else if (tovrin::startsWithNoCase(start, "AUTHENTICATED") ||
             tovrin::endsWithNoCase(field, "$ AUTHENTICATED")) {
    probing_ = false;
    result = true;
    Timer1.SetMode(fw::TimerMode::Single);
  } else if (contains(field, privileged::kPasswordPrompt)) {
    // Answered once, and only while sudo still waits at it (nothing came after it).
    buffer_.Append(ShellClass1.ReadAll());
    if (answered_ || !buffer_.Empty()) return;
    answered_ = true;
    ShellClass1.WriteLine(gRootPass);
  } else if (privileged::IsSudoRefusal(field)) {
    LogModule::Application_Log("Resetting Password from Authenticate Window Data Available");
    endProbe();
    gRootPass = std::string(kNoPasswordMarkerAlternate);
    gDoQuit = true;
    gDialogFunctions::Global_Dialog(gVarnholtLanguageStrings::kText_NoAdminAccess());
    Timer1.SetMode(fw::TimerMode::Single);
  }
}

// sudo refused the password: back to waiting for the user, with the marker
// in place of the password. The refused try's shell is ended at once.
void gAuthenticateWindow::refused(const char* logText) {
  LogModule::Application_Log(logText);
  endProbe();
  gRootPass = std::string(kNoPasswordMarker);
  efield[1]->clear();
  enableButtons(true);
  efield[1]->setFocus();
}

void gAuthenticateWindow::endProbe() {
  probing_ = false;
  ShellClass1.Close();
  ShellClass1.ReadAll();
  buffer_.Clear();
}

void gAuthenticateWindow::enableButtons(bool enabled) {
  pb[0]->setEnabled(enabled);
  pb[1]->setEnabled(enabled);
}

void gAuthenticateWindow::Timer1_Action() {
  endProbe();
  cleanedUp_ = true;
  Close();
}

bool gAuthenticateWindow::Event_KeyDown(int key) {
  if (key != 27) return false;
  if (pb[0]->isEnabled()) pb_Action(0);
  return true;
}

// The close box and the Close item give up without quitting the program (only
// Cancel quits): the probe's shell ends and the window closes with result
// False, unless Cancel or a proved password already decided.
bool gAuthenticateWindow::Event_CancelClose() {
  if (cleanedUp_) return false;
  if (Timer1.Mode() == fw::TimerMode::Off) {
    result = false;
    gRootPass = std::string(kNoPasswordMarker);  // a password sudo has not accepted is not kept
  }
  Timer1.SetMode(fw::TimerMode::Off);
  endProbe();
  cleanedUp_ = true;
  return false;
}
