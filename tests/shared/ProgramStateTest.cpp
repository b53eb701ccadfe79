/*
 * Checks the shared globals' start values before any start-up code runs, and which strings count
 * as the no-password marker. The strings must be empty, the flags false, the log stream empty and
 * the pointer null. The marker check accepts both spellings and the alternate constant, but no
 * blank, shortened or padded string.
 */
#include <gtest/gtest.h>

#include "shared/ProgramState.h"
#include "shared/ShellModule.h"

namespace {

namespace globals = gVarnholtGlobals1;

TEST(ProgramState, StartValuesBeforeStartUp) {
  for (const std::string* text :
       {&globals::gRootPass, &globals::gSudo, &globals::gSudoKill, &globals::gCLIRoot, &globals::cr,
        &globals::colon, &globals::comma, &globals::space, &globals::tab,
        &globals::gPrefs_LastVersion, &ShellModule::gCLIPath})
    EXPECT_TRUE(text->empty());
  for (bool flag :
       {globals::gCDBuild, globals::gDoQuit, globals::gDoneStartup, globals::gApplication_IsFront,
        globals::gLogToScreen, globals::gPrefsDisableFutureVersionChecks})
    EXPECT_FALSE(flag);
  EXPECT_TRUE(globals::logfilestream.empty());
  EXPECT_EQ(globals::gElfDataCentral, nullptr);
}

TEST(ProgramState, BothSpellingsAreTheNoPasswordMarker) {
  EXPECT_TRUE(globals::IsNoPasswordMarker("BlankKeyMarkerZeds"));
  EXPECT_TRUE(globals::IsNoPasswordMarker("BlankkeyMarkerZeds"));
  EXPECT_TRUE(globals::IsNoPasswordMarker(globals::kNoPasswordMarkerAlternate));
  // A missing last letter or a leading space is enough to make a string not the marker.
  for (const char* password : {"", "BlankKeyMarkerZed", " BlankKeyMarkerZeds", "secret"})
    EXPECT_FALSE(globals::IsNoPasswordMarker(password)) << password;
}

}  // namespace
