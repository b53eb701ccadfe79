/*
 * Writes shell scripts laid out as application bundles. WriteStandInCompanion makes one script
 * executable by its owner. StandInCompanions builds a scratch application bundle holding two such
 * scripts and points the program's executable path into it. The destructor restores the path that
 * was there before.
 */
#include "tests/support/StandInCompanions.h"

#include <fstream>

#include "shared/FileSystemHelpers.h"

namespace fs = std::filesystem;

fs::path WriteStandInCompanion(const fs::path& resources, const std::string& name,
                               const std::string& body) {
  const fs::path executable = resources / (name + ".app") / "Contents" / "MacOS" / name;
  fs::create_directories(executable.parent_path());
  std::ofstream(executable) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(executable, fs::perms::owner_all);
  return executable;
}

// replaced_ is read before the path changes, so the destructor can put it back.
StandInCompanions::StandInCompanions() : replaced_(gVarnholtGlobals1::ExecutableFile()) {
  const fs::path contents = folder_.path() / "Tovrin.app" / "Contents";
  for (const char* companion : {"Lumbrey", "Corvatch"})
    WriteStandInCompanion(contents / "Resources", companion, "exit 0");
  fs::create_directories(contents / "MacOS");
  gVarnholtGlobals1::SetExecutableFile(contents / "MacOS" / "Tovrin");
}

StandInCompanions::~StandInCompanions() { gVarnholtGlobals1::SetExecutableFile(replaced_); }
