#include "Parser.h"
#include "ParserList.h"

namespace mennick {

ParseFn ParserByName(std::string_view name) {
    struct Entry {
        std::string_view name;
        ParseFn parse;
    };
    static constexpr Entry kParsers[] = {
        {"jpeg", ParseJpeg}, {"png", ParsePng},   {"gif", ParseGif},   {"bmp", ParseBmp},
        {"tiff", ParseTiff}, {"pdf", ParsePdf},   {"zip", ParseZip},   {"ole2", ParseOle2},
        {"mp3", ParseMp3},   {"riff", ParseRiff}, {"isomedia", ParseIsoMedia},
    };
    for (const Entry& entry : kParsers)
        if (entry.name == name) return entry.parse;
    return nullptr;
}

}  // namespace mennick
