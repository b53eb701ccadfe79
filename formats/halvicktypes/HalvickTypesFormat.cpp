/*
 * Encodes and decodes the custom-format file through AES under kKeyText, counting entries by their
 * separator, and cleans the format names and extensions read from it. EncodeText refuses before
 * ciphering when there are more than kMaxEntries entries, and after ciphering when the bytes
 * exceed kMaxFileSize. DecodeFile maps empty bytes to the empty text.
 */
#include "HalvickTypesFormat.h"

#include "plugins/Aes.h"

#include <algorithm>
#include <cctype>

namespace halvicktypes {

namespace {

// Counts occurrences that do not overlap: each search resumes past the previous match, so a text
// with three separators counts 3.
size_t countEntries(std::string_view text) {
  size_t count = 0;
  for (size_t at = text.find(kEntrySeparator); at != std::string_view::npos;
       at = text.find(kEntrySeparator, at + kEntrySeparator.size()))
    ++count;
  return count;
}

}  // namespace

std::optional<std::string> EncodeText(std::string_view text, EncodeRefusal& refusal) {
  if (countEntries(text) > kMaxEntries) {
    refusal = EncodeRefusal::TooManyEntries;
    return std::nullopt;
  }
  std::optional<std::string> bytes = AESEncode(text, kKeyText);
  if (!bytes) {
    refusal = EncodeRefusal::CipherFailed;
    return std::nullopt;
  }
  // The size limit applies to the ciphered bytes, so it can be checked only after AESEncode
  // succeeds.
  if (bytes->size() > kMaxFileSize) {
    refusal = EncodeRefusal::TooLarge;
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> DecodeFile(std::string_view bytes) {
  if (bytes.empty()) return std::string();
  std::optional<std::string> text = AESDecode(bytes, kKeyText);
  // Bytes under another key still end in valid padding about once in 256
  // tries; what they give then holds no entry and is not ours to read.
  if (text && !text->empty() && text->find(kEntrySeparator) == std::string::npos)
    return std::nullopt;
  return text;
}

// Cuts the name to kMaxNameLength and turns control and non-ASCII bytes into '.', and '/' or ','
// into '-'; a result of "." or ".." becomes "-" or "--", so the name is never such a path entry.
std::string SafeFormatName(std::string_view name) {
  std::string safe(name.substr(0, kMaxNameLength));
  for (char& character : safe) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte < 32 || byte >= 127)
      character = '.';
    else if (character == '/' || character == ',')
      character = '-';
  }
  if (safe == "." || safe == "..") safe.assign(safe.size(), '-');
  return safe;
}

// An extension is unusable when it is empty, longer than kMaxExtensionLength, or holds any byte
// that is not alphanumeric, such as '.'.
bool UsableExtension(std::string_view extension) {
  return !extension.empty() && extension.size() <= kMaxExtensionLength &&
         std::all_of(extension.begin(), extension.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

}  // namespace halvicktypes
