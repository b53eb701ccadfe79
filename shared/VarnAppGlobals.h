// VarnAppGlobals: the per-application constants (localisable texts).
#pragma once

#include <string>
#include <string_view>

namespace VarnAppGlobals {

// This build's version text: shown by the splash window, stored in the
// preferences file, compared with the maker's current version.
inline constexpr std::string_view kApplication_Version = "7.0.1";

// "Tovrin 7": window titles, replaces "#kApplication_Name", names the
// preferences file ("... Prefs") and the suggested log file ("... Logs").
std::string kApplication_Name();
// Path of the version text on the maker's web server.
std::string kApplication_URLforVersion();
// Path of the product page on the maker's web server.
std::string kApplication_URLforUpgrade();

}  // namespace VarnAppGlobals
