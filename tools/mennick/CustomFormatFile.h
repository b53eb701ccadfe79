// The custom-format file the program writes (-c): its encoding and key text
// are the program's own (plugins/halvicktypes), so both sides read the same.
// Its decoder is a module loaded when a file that is not empty is read
// (CodecLoader.h).
#pragma once

#include <string>

namespace mennick {

// Reads the file at `path` (a regular file, not through a link, at most
// halvicktypes::kMaxFileSize bytes) and decodes it. A missing file is the
// empty text: the program creates the file only when the first format is learnt.
bool ReadCustomFormatFile(const std::string& path, std::string& text, std::string& error);

}  // namespace mennick
