// Every structure parser, one file each; ParserByName maps definition names to them.
#pragma once

#include "Parser.h"

namespace mennick {

Found ParseJpeg(Source&, uint64_t start, uint64_t maxLength);
Found ParsePng(Source&, uint64_t start, uint64_t maxLength);
Found ParseGif(Source&, uint64_t start, uint64_t maxLength);
Found ParseBmp(Source&, uint64_t start, uint64_t maxLength);
Found ParseTiff(Source&, uint64_t start, uint64_t maxLength);
Found ParsePdf(Source&, uint64_t start, uint64_t maxLength);
Found ParseZip(Source&, uint64_t start, uint64_t maxLength);
Found ParseOle2(Source&, uint64_t start, uint64_t maxLength);
Found ParseMp3(Source&, uint64_t start, uint64_t maxLength);
Found ParseRiff(Source&, uint64_t start, uint64_t maxLength);
Found ParseIsoMedia(Source&, uint64_t start, uint64_t maxLength);

}  // namespace mennick
