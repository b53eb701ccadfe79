// DSD stream files: the "DSD " chunk gives the whole file's length; it is
// taken when the format and data chunks follow in their fixed places, the
// data ends within it, and the tag (an ID3 block) that may close the file
// starts where the data ends.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {

Found ParseDsf(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  constexpr uint64_t kDataChunk = 28 + 52;
  const uint8_t* h = c.peek(kDataChunk + 12);
  if (!h || std::memcmp(h, "DSD ", 4) != 0 || le64(h + 4) != 28 ||
      std::memcmp(h + 28, "fmt ", 4) != 0 || le64(h + 32) != 52 ||
      std::memcmp(h + kDataChunk, "data", 4) != 0)
    return {};
  const uint64_t fileSize = le64(h + 12), tagAt = le64(h + 20), dataSize = le64(h + kDataChunk + 4);
  if (dataSize < 12 || dataSize > fileSize || fileSize - dataSize < kDataChunk ||
      !c.holds(fileSize))
    return {};
  const uint64_t dataEnd = kDataChunk + dataSize;
  if (tagAt == 0) {
    if (dataEnd != fileSize) return {};
  } else {
    const uint8_t* tag = tagAt == dataEnd && c.seek(tagAt) ? c.peek(3) : nullptr;
    if (!tag || std::memcmp(tag, "ID3", 3) != 0) return {};
  }
  return {fileSize, "DSF", false};
}

}  // namespace mennick
