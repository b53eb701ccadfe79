// The shared start-up sequence, called once by the application object before
// any window exists. In order: the boot-CD test, the separators, the About
// item's text, the preferences, the splash window (shown modally: this call
// returns only when it has closed), the tool paths, the installation hook and
// the web version check (started, not waited for).
#pragma once

namespace gVarnholtGlobals1 {

void Global_Initialise();

}  // namespace gVarnholtGlobals1
