// Globals: the per-application hooks that the shared modules call at fixed
// points, and the main window's introduction text.
#pragma once

#include <string>

namespace Globals {

// Introduction text of the main window; "#kApplication_Name" is replaced by the window.
std::string kApplication_MainWindowText();

// Preferences hooks. This application keeps no settings of its own, so they do nothing.
void Application_CheckPrefs(const std::string& key, const std::string& value);  // a record of another key
void Application_DefaultPrefs();                                                 // reading starts, or defaults are set
std::string Application_WritePrefs();                                            // records to append: none
void Application_UpgradePrefs();                                                 // the stored version differed

}  // namespace Globals
