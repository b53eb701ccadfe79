/*
 * The application object binds the menu bar's application-level items, follows activation, and
 * drives start-up and shut-down. The constructor binds the handlers and signals.
 * OpenWhenTheLoopRuns queues Event_Open, which resets the drive list, initialises the globals and
 * shows the main window. Every quit path (the menu, QEvent::Quit and stop signals) goes through
 * Quit, which lets the main window's close decide. aboutToQuit then runs Event_Close, once only.
 */
#include "app/MyApp.h"

#include <QDesktopServices>
#include <QEvent>
#include <QUrl>

#include <functional>
#include <stdexcept>

#include "app/AttachedImages.h"
#include "app/MenuBar1.h"
#include "app/MyAppTexts.h"
#include "app/Window1.h"
#include "devices/DriveState.h"
#include "formats/SalvageHandOver.h"
#include "framework/StopSignals.h"
#include "framework/UnhandledException.h"
#include "framework/Window.h"
#include "shared/DialogFunctions.h"
#include "shared/ETPhoneHome.h"
#include "shared/FileSystemHelpers.h"
#include "shared/LanguageStrings.h"
#include "shared/MenuItems.h"
#include "shared/Preferences.h"
#include "shared/ProgramState.h"
#include "shared/StartupSequence.h"
#include "shared/StartupWindow.h"

namespace globals = gVarnholtGlobals1;

MyApp::MyApp(int& argc, char** argv) : fw::Application(argc, argv) {
  setApplicationName("Tovrin");
  // During start-up the splash is the only window; its closing must not end
  // the program. From the main window on, closing the last window quits.
  setQuitOnLastWindowClosed(false);
  gDialogFunctions::ReportPreferencesFailures();

  fw::MenuBar& menuBar = MenuBar1::MenuBar1();
  // FileQuit's handler returns true, while each of the other four returns its action's result,
  // which is false in each case.
  menuBar.setApplicationHandler("FileQuit", [this] {
    Quit();
    return true;
  });
  menuBar.setApplicationHandler("HelpMenu", [this] { return _HelpMenu_Action(); });
  menuBar.setApplicationHandler("AppleAbout", [this] { return _AppleAbout_Action(); });
  menuBar.setApplicationHandler("HelpVisitWebsite", [this] { return _HelpVisitWebsite_Action(); });
  menuBar.setApplicationHandler("FileWebCheck", [this] { return _FileWebCheck_Action(); });

  connect(this, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            // Any state other than active counts as deactivation.
            if (state == Qt::ApplicationActive)
              Event_Activate();
            else
              Event_Deactivate();
          });
  connect(this, &QCoreApplication::aboutToQuit, this, [this] { Event_Close(); });
  fw::OnStopSignals(*this, [this] { QuitAsked(); });
}

void MyApp::QuitAsked() {
  // Asked from outside (a signal: the session ends, a kill): nothing is asked
  // of the user, and every window ends its work as a quit does.
  globals::gDoQuit = true;
  // Because gDoQuit stays set, Event_Open and Event_Activate also quit if the signal comes before
  // the main window exists or while the program is in the background.
  globals::gQuitFromSignal = true;
  Quit();
}

bool MyApp::event(QEvent* event) {
  // Only Quit events are taken over here; every other event goes to the base class.
  if (event->type() != QEvent::Quit) return fw::Application::event(event);
  Quit();
  return true;
}

void MyApp::OpenWhenTheLoopRuns() {
  // Queued, so Event_Open runs from the event loop once it is running rather than inside the
  // caller.
  QMetaObject::invokeMethod(
      this, [this] { Event_Open(); }, Qt::QueuedConnection);
}

void MyApp::Quit() {
  // The main window's close asks first, closes the work windows and ends the program.
  if (Window1* main = Window1::Current(); main && main->isVisible()) {
    main->close();
    return;
  }
  closeAllWindows();
  for (QWidget* window : topLevelWidgets())
    if (window->isVisible()) return;  // a window kept itself open
  // The program exits only when no top-level window stayed visible after closeAllWindows.
  exit(0);
}

void MyApp::Event_Open() {
  // A fresh, empty drive list is set up before Global_Initialise runs.
  gDriveFunctions::gDrives = std::make_shared<gTypeValueArray>();
  globals::Global_Initialise();
  if (globals::gDoQuit) {
    Quit();
    return;
  }
  globals::gApplication_IsFront = true;
  ShowMainWindow();
  globals::gDoneStartup = true;
  // Only from here on does closing the last window end the program, undoing the constructor's
  // setting.
  setQuitOnLastWindowClosed(true);
}

void MyApp::ShowMainWindow() {
  Window1& window = Window1::Instance();
  mainWindow_ = &window;
  window.Show();
}

void MyApp::Event_Activate() {
  globals::gApplication_IsFront = true;
  if (globals::gDoQuit) Quit();
}

void MyApp::Event_Deactivate() { globals::gApplication_IsFront = false; }

void MyApp::Event_Close() {
  // closed_ makes any second call return at once, so the closing steps run at most once.
  if (closed_) return;
  closed_ = true;
  // This runs on the way out, outside the event loop's catch: a step that
  // fails is reported and the next one still runs.
  const std::function<void()> steps[] = {[] { PellmarFunctions::Salvage_RemovePreview(); },
                                         [] { PreferencesModule1::Global_WritePrefs(); },
                                         [] { AttachedImages::DetachAll(); }};
  for (const std::function<void()>& step : steps) {
    try {
      step();
    } catch (...) {
      fw::HandleUnhandledException(std::current_exception());
    }
  }
}

// Returning true for every exception is how exceptions that no handler caught are dropped.
bool MyApp::Event_UnhandledException(std::exception_ptr) { return true; }

void MyApp::onUnhandledException(std::exception_ptr error) { Event_UnhandledException(error); }

bool MyApp::_HelpMenu_Action() {
  if (globals::gCDBuild)
    gDialogFunctions::Global_Dialog(gVarnholtLanguageStrings::kCaption_NotAvailableOnCD());
  else if (const std::optional<fw::FolderItem> page = globals::FS_ShowHelp("index.html"))
    gDialogFunctions::Global_Dialog(MyAppTexts::kText_HelpNotOpened(page->POSIXPath()));
  return false;
}

bool MyApp::_AppleAbout_Action() {
  gStartupWindow::Instance().Show();
  return false;
}

bool MyApp::_HelpVisitWebsite_Action() {
  QDesktopServices::openUrl(
      QUrl(QString::fromStdString(gVarnholtLanguageStrings::kCaption_VarnholtURL())));
  return false;
}

bool MyApp::_FileWebCheck_Action() {
  // The item toggles: if checks were off, it turns them on, starts a new caller, relabels the item
  // to Disable and connects; otherwise it relabels the item to Enable. The preferences are written
  // either way.
  const bool checksWereOff = globals::gPrefsDisableFutureVersionChecks;
  globals::gPrefsDisableFutureVersionChecks = !checksWereOff;
  if (checksWereOff) {
    ETPhoneHomeSocket& socket = ETPhoneHomeModule::StartNewCaller();
    MenuItems::SetText(MenuItems::FileWebCheck(),
                       gVarnholtLanguageStrings::kCaption_DisableWebCheck());
    socket.ForgetWindow();
    socket.Connect();
  } else {
    MenuItems::SetText(MenuItems::FileWebCheck(),
                       gVarnholtLanguageStrings::kCaption_EnableWebCheck());
  }
  PreferencesModule1::Global_WritePrefs();
  return false;
}

MyApp& App() {
  auto* application = dynamic_cast<MyApp*>(QCoreApplication::instance());
  // dynamic_cast yields null both when the object is of another class and when no application
  // object exists, so either case throws.
  if (!application) throw std::logic_error("the application object is not a MyApp");
  return *application;
}
