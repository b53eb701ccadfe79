// EBML elements built in the tests, with 8-byte size fields as muxers
// write them for large elements: a Matroska or WebM file's header.
#pragma once

#include "ByteFields.h"

#include <string>

namespace mennick_test {

// `id` as its bytes (with their length marker), then the payload's size.
inline std::string EbmlElement(const std::string& id, uint64_t size) {
  return id + "\x01" + be64(size).substr(1);
}
inline std::string EbmlElement(const std::string& id, const std::string& payload) {
  return EbmlElement(id, payload.size()) + payload;
}

// The EBML header naming `docType` ("matroska", "webm").
inline std::string EbmlHeader(const std::string& docType) {
  return EbmlElement("\x1A\x45\xDF\xA3", EbmlElement("\x42\x82", docType));
}

// The head of a segment that claims `size` bytes.
inline std::string SegmentHead(uint64_t size) { return EbmlElement("\x18\x53\x80\x67", size); }

}  // namespace mennick_test
