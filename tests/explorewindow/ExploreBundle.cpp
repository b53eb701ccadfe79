#include "tests/explorewindow/ExploreBundle.h"

#include <set>
#include <string>

#include "shared/FileSystemHelpers.h"
#include "shared/Globals.h"
#include "shared/ProgramState.h"
#include "tests/support/StandInCompanions.h"

namespace fs = std::filesystem;

void UseExploreBundle(const fs::path& folder) {
  const fs::path built = TOVRIN_BUNDLE_DIR;
  const fs::path bundle = folder / "Tovrin.app" / "Contents";
  const std::set<std::string> companions = {"Lumbrey", "Corvatch"};
  fs::create_directories(bundle / "Resources");
  fs::create_directories(bundle / "MacOS");
  for (const std::string& companion : companions)
    WriteStandInCompanion(bundle / "Resources", companion, "exit 0");
  for (const fs::directory_entry& entry : fs::directory_iterator(built / "Resources")) {
    const std::string name = entry.path().filename().string();
    if (companions.count(entry.path().stem().string()) == 0)
      fs::create_symlink(entry.path(), bundle / "Resources" / name);
  }
  fs::create_symlink(built / "Platform", bundle / "Platform");
  gVarnholtGlobals1::SetExecutableFile(bundle / "MacOS" / "Tovrin");
  Globals::Application_SetCLIPaths();
}
