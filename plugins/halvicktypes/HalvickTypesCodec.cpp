#include "plugins/halvicktypes/HalvickTypesCodec.h"

#include "plugins/Aes.h"

namespace halvicktypes {

namespace {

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

}  // namespace halvicktypes
