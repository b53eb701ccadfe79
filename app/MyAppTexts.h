// The application object's own messages, beyond the shared texts: looked up
// under "MyApp.<name>" like every localisable text, English by default.
#pragma once

#include <string>

namespace MyAppTexts {

// Show Help found its page, but nothing on this computer opens web pages.
std::string kText_HelpNotOpened(const std::string& page);

}  // namespace MyAppTexts
