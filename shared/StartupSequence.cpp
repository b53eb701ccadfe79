/*
 * Fills gVarnholtGlobals1's state and runs the start-up steps of the other modules. Each step is a
 * single call, and nothing here checks what it results in.
 */
#include "shared/StartupSequence.h"

#include <filesystem>
#include <system_error>

#include "base/Text.h"
#include "shared/ETPhoneHome.h"
#include "shared/Globals.h"
#include "shared/LanguageStrings.h"
#include "shared/MenuItems.h"
#include "shared/Preferences.h"
#include "shared/ProgramState.h"
#include "shared/StartupWindow.h"
#include "shared/StringHelpers.h"
#include "shared/VarnAppGlobals.h"

namespace gVarnholtGlobals1 {

void Global_Initialise() {
  std::error_code error;
  // exists puts any failure into error and returns false, so a sudo that cannot be checked counts
  // as missing.
  gCDBuild = !std::filesystem::exists("/usr/bin/sudo", error);

  colon = Str_MakeUTF(" : ");
  space = Str_MakeUTF(" ");
  cr = Str_MakeUTF("\r");
  tab = Str_MakeUTF("\t");
  comma = Str_MakeUTF(", ");

  MenuItems::SetText(MenuItems::AppleAbout(),
                     tovrin::ReplaceAll(gVarnholtLanguageStrings::kCaption_About(),
                                    "#kApplication_Name", VarnAppGlobals::kApplication_Name()));

  PreferencesModule1::Global_CheckPrefs();

  // Any log file picked while the splash is open is already in logfilestream when the calls below
  // run.
  gStartupWindow::Instance().ShowModal();

  Globals::Application_SetCLIPaths();
  Globals::Global_CheckInstalls();

  ETPhoneHomeModule::Global_CheckET();
}

}  // namespace gVarnholtGlobals1
