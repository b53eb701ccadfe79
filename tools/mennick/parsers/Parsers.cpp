#include "Parser.h"
#include "ParserList.h"

namespace mennick {

ParseFn ParserByName(std::string_view name) {
  struct Entry {
    std::string_view name;
    ParseFn parse;
  };
  static constexpr Entry kParsers[] = {
      {"jpeg", ParseJpeg},     {"png", ParsePng},           {"gif", ParseGif},
      {"bmp", ParseBmp},       {"tiff", ParseTiff},         {"pdf", ParsePdf},
      {"zip", ParseZip},       {"ole2", ParseOle2},         {"mp3", ParseMp3},
      {"riff", ParseRiff},     {"isomedia", ParseIsoMedia}, {"raf", ParseRaf},
      {"crw", ParseCrw},       {"psd", ParsePsd},           {"flac", ParseFlac},
      {"ogg", ParseOgg},       {"aiff", ParseAiff},         {"adts", ParseAdts},
      {"asf", ParseAsf},       {"mpegps", ParseMpegPs},     {"matroska", ParseMatroska},
      {"flv", ParseFlv},       {"rtf", ParseRtf},           {"sqlite", ParseSqlite},
      {"gzip", ParseGzip},     {"7z", ParseSevenZip},       {"rar", ParseRar},
      {"tar", ParseTar},       {"mbox", ParseMbox},         {"html", ParseHtml},
      {"xml", ParseXml},       {"elf", ParseElf},           {"pe", ParsePe},
      {"script", ParseScript}, {"sfnt", ParseSfnt},         {"ico", ParseIco},
      {"netpbm", ParseNetpbm}, {"eps", ParseEps},           {"woff", ParseWoff},
      {"eml", ParseEml},       {"xcf", ParseXcf},           {"x3f", ParseX3f},
      {"indd", ParseIndd},     {"pst", ParsePst},           {"mobi", ParseMobi},
      {"access", ParseAccess},
  };
  for (const Entry& entry : kParsers)
    if (entry.name == name) return entry.parse;
  return nullptr;
}

GapCarveFn GapCarverByName(std::string_view parser) {
  if (parser == "zip") return CarveZipAcrossGap;
  if (parser == "jpeg") return CarveJpegAcrossGap;
  return nullptr;
}

}  // namespace mennick
