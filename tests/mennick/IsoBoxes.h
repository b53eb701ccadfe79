// ISO media boxes built in the tests: a movie box's header and a track
// whose sample tables list no samples, as a movie's walk takes them.
#pragma once

#include "ByteFields.h"

#include <string>

namespace mennick_test {

inline std::string IsoBox(const std::string& type, const std::string& body) {
  return be32(static_cast<uint32_t>(8 + body.size())) + type + body;
}

// A movie header of version 0 (108 bytes) or 1 (120 bytes).
inline std::string MovieHeader(int version) {
  std::string body(version == 1 ? 112 : 100, '\0');
  body[0] = static_cast<char>(version);
  return IsoBox("mvhd", body);
}

// A video track whose sample tables are there and list no samples.
inline std::string EmptyTrack() {
  const std::string counted(8, '\0');  // version, flags and a count of 0
  const std::string tables = IsoBox("stsd", counted) + IsoBox("stts", counted) +
                             IsoBox("stsc", counted) + IsoBox("stsz", std::string(12, '\0')) +
                             IsoBox("stco", counted);
  const std::string handler = IsoBox("hdlr", std::string(8, '\0') + "vide" + std::string(13, '\0'));
  const std::string media =
      IsoBox("mdhd", std::string(24, '\0')) + handler + IsoBox("minf", IsoBox("stbl", tables));
  return IsoBox("trak", IsoBox("tkhd", std::string(84, '\0')) + IsoBox("mdia", media));
}

}  // namespace mennick_test
