#include "shared/Globals.h"

#include "shared/LocalizedString.h"

namespace Globals {

std::string kApplication_MainWindowText() {
  return Localization::GetLocalizedString(
      "Globals.kApplication_MainWindowText",
      "#kApplication_Name is your ultimate tool for recovering files from your digital media.\r\r"
      "There are three modes of operation available. Each can be selected from the buttons on the right side of "
      "this window. Please take the time to read about each one and make sure you have selected the right device "
      "from the popup menu before proceeding.\r\r"
      "Online support is available by sending an email to support@tovrin.example.");
}

void Application_CheckPrefs(const std::string&, const std::string&) {}
void Application_DefaultPrefs() {}
std::string Application_WritePrefs() { return {}; }
void Application_UpgradePrefs() {}

}  // namespace Globals
