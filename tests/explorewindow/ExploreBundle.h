// The program's bundle for explore-window tests, made in a test's folder:
// the companions are stand-ins that end at once (a window's opening starts
// them), everything else in Resources and the stand-in system commands are
// the built bundle's own, so the tools run for real. The program takes its
// paths from it.
#pragma once

#include <filesystem>

void UseExploreBundle(const std::filesystem::path& folder);
