// Artist and title of songs through TagLib: ID3v1/ID3v2, MP4 atoms, Vorbis
// comments (OGG, FLAC), ASF (WMA) and the rest it reads. The file is opened
// read-only and its type found from its content.
#include "ContentReaders.h"

#include <taglib/fileref.h>
#include <taglib/tfilestream.h>

namespace corvatch {

ContentFacts ReadAudioFacts(const std::string& path) {
  TagLib::FileStream stream(path.c_str(), true);
  if (!stream.isOpen()) return {};
  const TagLib::FileRef file(&stream, false);
  if (file.isNull() || !file.tag()) return {};
  ContentFacts facts;
  facts.artist = file.tag()->artist().to8Bit(true);
  facts.title = file.tag()->title().to8Bit(true);
  return facts;
}

}  // namespace corvatch
