/*
 * Supplies this application's answers to the hooks that the shared modules call: the main window's
 * introduction text, preference and database hooks that do nothing, the end-of-run message, and
 * the shell command prefixes. Application_SetCLIPaths derives every path from the executable's
 * location, so a test that sets another executable must do so before calling it.
 */
#include "shared/Globals.h"

#include "framework/Sound.h"
#include "shared/DialogFunctions.h"
#include "shared/FileSystemHelpers.h"
#include "shared/LanguageStrings.h"
#include "base/LocalizedString.h"
#include "shared/ProgramShells.h"
#include "shared/ProgramState.h"
#include "shared/ShellModule.h"

namespace Globals {

std::string kApplication_MainWindowText() {
  // Untranslated keys fall back to the English text given here, and the placeholder stays in the
  // returned string.
  return Localization::GetLocalizedString(
      "Globals.kApplication_MainWindowText",
      "#kApplication_Name is your ultimate tool for recovering files from your digital media.\r\r"
      "There are three modes of operation available. Each can be selected from the buttons on the "
      "right side of "
      "this window. Please take the time to read about each one and make sure you have selected "
      "the right device "
      "from the popup menu before proceeding.\r\r"
      "Online support is available by sending an email to support@tovrin.example.");
}

void Application_CheckPrefs(const std::string&, const std::string&) {}
void Application_DefaultPrefs() {}
std::string Application_WritePrefs() { return {}; }
void Application_UpgradePrefs() {}

void Database_AddChronology(const std::string&, const std::string&, const std::string&) {}
int32_t Database_AddSalvage(const std::string&) { return 0; }
void Database_AddSalvageResult(int32_t, const std::string&, double, double, const std::string&,
                               const std::string&) {}
void Menu_SetWindows() {}
void Global_CheckInstalls() {}

void Application_Completed(const std::string&, const std::string&, const std::string& note) {
  fw::PlaySound(kEndGongSound);
  const std::string completed = gVarnholtLanguageStrings::kCaption_Completed();
  // An empty note picks the WentWell tone; any note switches the dialog to Caution and is added
  // after two carriage returns.
  if (note.empty())
    gDialogFunctions::Global_Dialog(completed, gDialogFunctions::Tone::WentWell);
  else
    gDialogFunctions::Global_Dialog(completed + "\r\r" + note, gDialogFunctions::Tone::Caution);
}

void Application_SetCLIPaths() {
  namespace g = gVarnholtGlobals1;
  const std::string quotedResources = g::FS_FolderItemToEscapedUnixPath(g::FS_GetResourcesFolder());
  // On the boot CD gSudo and gSudoKill are not assigned here, so they keep the values they already
  // had.
  if (g::gCDBuild) {
    g::gCLIRoot = quotedResources;
  } else {
    // Debian's sudo prompts "[sudo] password for USER: "; the privileged shell
    // answers the prompt it names here.
    g::gSudo = "sudo -p Password: ";
    // The quoted path ends with the folder's "/" after the closing quote, so a tool name appended
    // to gCLIRoot forms a single command word.
    g::gCLIRoot = "nice -n -10 " + quotedResources;
    g::gSudoKill = ";sudo -k";
  }
  // Unquoted, unlike gCLIRoot, because gCLIPath holds a plain path.
  ShellModule::gCLIPath = g::FS_FolderItemToUnescapedUnixPath(g::FS_GetResourcesFolder());
  // The operating-system commands the program reads are our stand-ins in the
  // bundle's Platform/bin.
  InstallIntoProgramShells(g::ExecutableFile().parent_path().parent_path().string());
}

}  // namespace Globals
