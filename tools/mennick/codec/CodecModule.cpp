#include "CodecModule.h"

#include "plugins/halvicktypes/HalvickTypesCodec.h"

#include <cstring>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) int MennickDecodeCustomFormats(
    const char* bytes, size_t size, char* text, size_t* textLength) {
  const std::optional<std::string> decoded = halvicktypes::DecodeFile(std::string_view(bytes, size));
  // The text is never longer than its encoding (an IV and padding precede it).
  if (!decoded || decoded->size() > size) return 0;
  std::memcpy(text, decoded->data(), decoded->size());
  *textLength = decoded->size();
  return 1;
}

// The entry point has the type the scanner looks it up as.
static_assert(std::is_same_v<decltype(&MennickDecodeCustomFormats), mennick::DecodeEntry>);
