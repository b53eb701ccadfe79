// Globals: the per-application hooks that the shared modules call at fixed
// points, and the main window's introduction text.
#pragma once

#include <cstdint>
#include <string>

namespace Globals {

// Introduction text of the main window; "#kApplication_Name" is replaced by the window.
std::string kApplication_MainWindowText();

// Preferences hooks. This application keeps no settings of its own, so they do nothing.
void Application_CheckPrefs(const std::string& key,
                            const std::string& value);  // a record of another key
void Application_DefaultPrefs();                        // reading starts, or defaults are set
std::string Application_WritePrefs();                   // records to append: none
void Application_UpgradePrefs();                        // the stored version differed

// Scan records for an application that keeps a database. This one keeps none.
void Database_AddChronology(const std::string& what, const std::string& detail,
                            const std::string& note);
int32_t Database_AddSalvage(const std::string& device);  // the record's number: always 0
void Database_AddSalvageResult(int32_t salvage, const std::string& kind, double start,
                               double length, const std::string& source, const std::string& note);
void Menu_SetWindows();
void Global_CheckInstalls();

// The sounds of the Resources folder: a click on a category picture, and
// the end of a run.
inline constexpr const char* kClickSound = "click.aif";
inline constexpr const char* kEndGongSound = "EndGong.au";

// A scan has completed: the end-of-run sound, then the "Completed" message,
// followed by `note` where the scan has something to say of what it read.
void Application_Completed(const std::string& what, const std::string& detail,
                           const std::string& note = "");

// Builds the tool command prefixes from the Resources folder: gSudo
// ("sudo -p Password: "), gCLIRoot ("nice -n -10 " and the folder's shell-quoted path) and
// gSudoKill (";sudo -k"); on the boot CD (gCDBuild) gCLIRoot is the quoted
// path alone and the sudo parts stay empty. ShellModule::gCLIPath is the
// folder's plain path in both cases. From then on every shell of the program
// finds the platform stand-ins first on its PATH.
void Application_SetCLIPaths();

}  // namespace Globals
