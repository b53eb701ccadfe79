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
      {"access", ParseAccess}, {"djvu", ParseDjvu},         {"icns", ParseIcns},
      {"dsf", ParseDsf},       {"blend", ParseBlend},       {"torrent", ParseTorrent},
      {"pcap", ParsePcap},     {"pcapng", ParsePcapng},     {"cpio", ParseCpio},
      {"swf", ParseSwf},       {"fits", ParseFits},         {"dmg", ParseDmg},
      {"vhd", ParseVhd},       {"dwg", ParseDwg},           {"bplist", ParseBplist},
      {"jp2", ParseJp2},       {"caf", ParseCaf},           {"wv", ParseWavPack},
      {"rm", ParseRealMedia},
  };
  // compressed streams, packages, disc and disk images, and the sound and video formats that
  // came with them
  static constexpr Entry kStreamAndImageParsers[] = {
      {"xz", ParseXz},     {"bzip2", ParseBzip2},   {"zstd", ParseZstd}, {"lz4", ParseLz4},
      {"deb", ParseDeb},   {"rpm", ParseRpm},       {"cab", ParseCab},   {"iso9660", ParseIso9660},
      {"vdi", ParseVdi},   {"qcow2", ParseQcow2},   {"vmdk", ParseVmdk}, {"luks", ParseLuks},
      {"midi", ParseMidi}, {"mpegts", ParseMpegTs}, {"ape", ParseApe},   {"lzip", ParseLzip},
  };
  for (const Entry& entry : kParsers)
    if (entry.name == name) return entry.parse;
  for (const Entry& entry : kStreamAndImageParsers)
    if (entry.name == name) return entry.parse;
  return nullptr;
}

GapCarveFn GapCarverByName(std::string_view parser) {
  if (parser == "zip") return CarveZipAcrossGap;
  if (parser == "jpeg") return CarveJpegAcrossGap;
  if (parser == "png") return CarvePngAcrossGap;
  if (parser == "pdf") return CarvePdfAcrossGap;
  if (parser == "ogg") return CarveOggAcrossGap;
  return nullptr;
}

}  // namespace mennick
