// VarnAppGlobals: the per-application constants (localisable texts).
#pragma once

#include <string>

namespace VarnAppGlobals {

// "Tovrin 7": window titles, replaces "#kApplication_Name", names the
// preferences file ("... Prefs") and the suggested log file ("... Logs").
std::string kApplication_Name();
// Path of the version text on the maker's web server.
std::string kApplication_URLforVersion();
// Path of the product page on the maker's web server.
std::string kApplication_URLforUpgrade();

}  // namespace VarnAppGlobals
