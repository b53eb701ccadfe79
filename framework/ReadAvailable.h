// Reading a non-blocking descriptor without waiting.
#pragma once

#include <string>

namespace fw {

// Appends everything the descriptor holds now. False once it has reached its
// end or failed (a pseudo-terminal reports EIO when no process holds it).
bool readAvailable(int fd, std::string& into);

}  // namespace fw
