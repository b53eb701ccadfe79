// The custom-format file's encoding (see HalvickTypesFormat.h), on libcrypto:
// the program links it, the scanner loads it only to read a file that is not
// empty (tools/mennick/codec).
#pragma once

#include "plugins/halvicktypes/HalvickTypesFormat.h"

#include <optional>
#include <string>
#include <string_view>

namespace halvicktypes {

// Why a text has no file: the scanner would refuse it, or the cipher failed.
// The program words each for the user.
enum class EncodeRefusal { TooManyEntries, TooLarge, CipherFailed };
// The file's bytes for the text; nothing, with the reason, when the scanner
// would refuse them (more than kMaxEntries entries, larger than kMaxFileSize)
// or the cipher fails.
std::optional<std::string> EncodeText(std::string_view text, EncodeRefusal& refusal);
// The text of the file's bytes (the empty file gives the empty text); nothing
// when they do not decode or decode to a text without any entry.
std::optional<std::string> DecodeFile(std::string_view bytes);

}  // namespace halvicktypes
