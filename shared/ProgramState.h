// gVarnholtGlobals1: the program-wide state. Plain variables that live for the
// whole run and are touched only from the event-loop thread (cooperative
// threads included), so nothing is locked. Start values are those the program
// has before the start-up sequence runs.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class ElfDataCentral;

namespace gVarnholtGlobals1 {

// The no-password marker: the value of gRootPass while no administrator
// password is known. Both spellings are the same marker (case is ignored).
inline constexpr std::string_view kNoPasswordMarker = "BlankKeyMarkerZeds";
inline constexpr std::string_view kNoPasswordMarkerAlternate = "BlankkeyMarkerZeds";
bool IsNoPasswordMarker(std::string_view password);

// The administrator password answered to sudo, or the marker. Held in memory
// only: the preferences file always stores the marker.
inline std::string gRootPass;
inline std::string gSudo;      // prefix of every privileged command ("sudo ...")
inline std::string gSudoKill;  // suffix that drops the sudo ticket (";sudo -k")
inline std::string gCLIRoot;   // prefix of every tool command (nice and the Resources path)
inline bool gCDBuild = false;  // no /usr/bin/sudo: running from the boot CD
inline bool gDoQuit = false;   // once set, the application quits; never reset
// A stop signal asked the quit (the session ends, a kill): nothing is asked
// on the way out. Never reset.
inline bool gQuitFromSignal = false;
// A quit is under way (its question is open, or it was answered Quit and the
// windows close): a job that ends meanwhile ends without a word, and what it
// found is offered for saving by its window's close.
inline bool gQuitting = false;
inline bool gDoneStartup = false;
inline bool gApplication_IsFront = false;
inline bool gLogToScreen = false;
inline std::filesystem::path logfilestream;  // the chosen log file; empty while none is chosen

// Separators, filled by the start-up sequence.
inline std::string cr;     // character 13
inline std::string colon;  // " : "
inline std::string comma;  // ", "
inline std::string space;  // " "
inline std::string tab;    // character 9

inline std::shared_ptr<ElfDataCentral> gElfDataCentral;

// Filled from the preferences file.
inline std::string gPrefs_LastVersion;
inline bool gPrefsDisableFutureVersionChecks = false;

}  // namespace gVarnholtGlobals1
