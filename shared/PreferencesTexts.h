// The messages of the preferences file, localisable as the program's other
// texts are ("PreferencesTexts." and the function's name). "%1", "%2" in a
// text stand for the arguments in order.
#pragma once

#include <string>

namespace PreferencesTexts {

std::string kText_NotRead(const std::string& path, const std::string& reason);
std::string kText_NoConfigFolder();
std::string kText_NotSaved(const std::string& path, const std::string& reason);

}  // namespace PreferencesTexts
