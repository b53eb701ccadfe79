// Stand-ins for the companion applications, the previewer Lumbrey and the
// renamer Corvatch: shell scripts where the program looks for them, in the
// Resources folder of an application bundle.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/ScratchFolder.h"

// Writes companion `name` ("Lumbrey" or "Corvatch") into `resources` as
// <name>.app/Contents/MacOS/<name>, a script that runs `body`; returns the
// script's path.
std::filesystem::path WriteStandInCompanion(const std::filesystem::path& resources,
                                            const std::string& name, const std::string& body);

// While it lives, the program's executable lies in a bundle of its own
// whose two companions end at once, so a window that starts them (the
// explore window does as it opens) launches nothing else. The program's
// tool paths are left as they were; the executable it replaced comes back
// when it goes.
class StandInCompanions {
 public:
  StandInCompanions();
  ~StandInCompanions();
  StandInCompanions(const StandInCompanions&) = delete;
  StandInCompanions& operator=(const StandInCompanions&) = delete;

 private:
  ScratchFolder folder_{"tovrin-companions"};
  std::filesystem::path replaced_;
};
