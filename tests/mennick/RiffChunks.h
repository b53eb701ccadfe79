// RIFF chunks built in the tests: an AVI's header list as its walk takes
// it (its main header first, nothing else).
#pragma once

#include "ByteFields.h"

#include <string>

namespace mennick_test {

inline std::string RiffChunk(const std::string& id, const std::string& body) {
  return id + le32(static_cast<uint32_t>(body.size())) + body;
}

inline std::string AviHeaderList() {
  return RiffChunk("LIST", "hdrl" + RiffChunk("avih", std::string(56, '\0')));
}

}  // namespace mennick_test
