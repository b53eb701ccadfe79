// Opens a web address in the user's browser. Under a fw::DialogSeam the
// address is recorded there instead.
#pragma once

#include <string>

namespace fw {

// False when nothing could open it.
bool ShowURL(const std::string& url);

}  // namespace fw
