// The custom-format file the format learner writes: its plain text encrypted
// with AES. The key is the 32 bytes of a key text, taken from the setting
// TOVRIN_HALVICK_KEY when it is set and otherwise the program's standard key
// text; the writer of the file uses the same key text.
//
// Layout: a random 16-byte IV, then AES-256 in CBC mode over the text with
// PKCS#7 padding. An empty file is the empty text (no custom formats).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mennick {

constexpr size_t kMaxCustomFormatFile = 1024 * 1024;

// The key text in force (the setting, or the standard one).
std::string CustomFormatKeyText();

// Decrypts `file` with `keyText`; false with a reason when the key text is
// not 32 bytes or the bytes do not decrypt.
bool DecryptCustomFormats(const std::vector<uint8_t>& file, const std::string& keyText, std::string& text,
                          std::string& error);

// Encrypts `text` with `keyText` into the file's bytes; false with a reason.
bool EncryptCustomFormats(const std::string& text, const std::string& keyText, std::vector<uint8_t>& file,
                          std::string& error);

// Reads the file at `path` (a regular file, not through a link, at most
// kMaxCustomFormatFile bytes) and decrypts it. A missing file is the empty
// text: the program creates the file only when the first format is learnt.
bool ReadCustomFormatFile(const std::string& path, std::string& text, std::string& error);

}  // namespace mennick
