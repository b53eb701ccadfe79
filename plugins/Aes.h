// AESEncode / AESDecode: the cipher of the custom-format file, used by the
// program and by the scanner alike (plain C++ and libcrypto, no Qt).
//
// The key text's 32 bytes are the AES-256 key. The encoded bytes are a random
// 16-byte IV followed by the text in CBC mode with PKCS#7 padding, so the
// empty text encodes to 32 bytes and every encoding differs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Nothing when the key text is not 32 bytes or the cipher fails.
std::optional<std::string> AESEncode(std::string_view data, std::string_view keyText);
// Nothing when the key text is not 32 bytes or the data do not decode with it
// (wrong length, wrong key, damaged padding).
std::optional<std::string> AESDecode(std::string_view data, std::string_view keyText);
