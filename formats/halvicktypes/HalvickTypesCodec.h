// The custom-format file's encoding (see HalvickTypesFormat.h), on libcrypto:
// the program links it, the scanner loads it only to read a file that is not
// empty (tools/mennick/codec).
#pragma once

#include "HalvickTypesFormat.h"

#include <optional>
#include <string>
#include <string_view>

namespace halvicktypes {

// The file's bytes for the text; nothing, with the reason, when the scanner
// would refuse them (larger than kMaxFileSize, more than kMaxEntries entries)
// or the cipher fails.
std::optional<std::string> EncodeText(std::string_view text, std::string& error);
// The text of the file's bytes (the empty file gives the empty text); nothing
// when they do not decode or decode to a text without any entry.
std::optional<std::string> DecodeFile(std::string_view bytes);

}  // namespace halvicktypes
