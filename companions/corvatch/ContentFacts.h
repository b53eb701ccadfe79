// What a file's content says about it, as the readers find it, and the name
// stem made from that.
#pragma once

#include <string>

namespace corvatch {

struct ContentFacts {
  std::string taken;   // photo: "2019-12-24 23.48.46"
  std::string camera;  // photo: camera model
  std::string artist, title;
};

// "2019-12-24 23.48.46 Canon EOS 80D", "Artist - Title", a document's title;
// "" when the facts name nothing. A document's author alone is no name for
// it (every letter of one writer would be called alike): such a file keeps
// its name. Not yet made safe.
std::string StemFromFacts(const ContentFacts& facts);

}  // namespace corvatch
