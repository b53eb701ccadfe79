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
Found ParseRaf(Source&, uint64_t start, uint64_t maxLength);
Found ParseCrw(Source&, uint64_t start, uint64_t maxLength);
Found ParsePsd(Source&, uint64_t start, uint64_t maxLength);
Found ParseFlac(Source&, uint64_t start, uint64_t maxLength);
Found ParseOgg(Source&, uint64_t start, uint64_t maxLength);
Found ParseAiff(Source&, uint64_t start, uint64_t maxLength);
Found ParseAdts(Source&, uint64_t start, uint64_t maxLength);
Found ParseAsf(Source&, uint64_t start, uint64_t maxLength);
Found ParseMpegPs(Source&, uint64_t start, uint64_t maxLength);
Found ParseMatroska(Source&, uint64_t start, uint64_t maxLength);
Found ParseFlv(Source&, uint64_t start, uint64_t maxLength);
Found ParseRtf(Source&, uint64_t start, uint64_t maxLength);
Found ParseSqlite(Source&, uint64_t start, uint64_t maxLength);
Found ParseGzip(Source&, uint64_t start, uint64_t maxLength);
Found ParseSevenZip(Source&, uint64_t start, uint64_t maxLength);
Found ParseRar(Source&, uint64_t start, uint64_t maxLength);
Found ParseTar(Source&, uint64_t start, uint64_t maxLength);
Found ParseMbox(Source&, uint64_t start, uint64_t maxLength);
Found ParseHtml(Source&, uint64_t start, uint64_t maxLength);
Found ParseXml(Source&, uint64_t start, uint64_t maxLength);
Found ParseElf(Source&, uint64_t start, uint64_t maxLength);
Found ParsePe(Source&, uint64_t start, uint64_t maxLength);
Found ParseScript(Source&, uint64_t start, uint64_t maxLength);
Found ParseSfnt(Source&, uint64_t start, uint64_t maxLength);
Found ParseIco(Source&, uint64_t start, uint64_t maxLength);
Found ParseNetpbm(Source&, uint64_t start, uint64_t maxLength);
Found ParseXz(Source&, uint64_t start, uint64_t maxLength);
Found ParseBzip2(Source&, uint64_t start, uint64_t maxLength);
Found ParseZstd(Source&, uint64_t start, uint64_t maxLength);
Found ParseLz4(Source&, uint64_t start, uint64_t maxLength);
Found ParseIso9660(Source&, uint64_t start, uint64_t maxLength);
Found ParseDeb(Source&, uint64_t start, uint64_t maxLength);
Found ParseRpm(Source&, uint64_t start, uint64_t maxLength);
Found ParseQcow2(Source&, uint64_t start, uint64_t maxLength);
Found ParseVdi(Source&, uint64_t start, uint64_t maxLength);
Found ParseVmdk(Source&, uint64_t start, uint64_t maxLength);
Found ParseLuks(Source&, uint64_t start, uint64_t maxLength);
Found ParseMpegTs(Source&, uint64_t start, uint64_t maxLength);
Found ParseMidi(Source&, uint64_t start, uint64_t maxLength);
Found ParseApe(Source&, uint64_t start, uint64_t maxLength);
Found ParseCab(Source&, uint64_t start, uint64_t maxLength);
Found ParseEps(Source&, uint64_t start, uint64_t maxLength);
Found ParseWoff(Source&, uint64_t start, uint64_t maxLength);
Found ParseEml(Source&, uint64_t start, uint64_t maxLength);
Found ParseXcf(Source&, uint64_t start, uint64_t maxLength);
Found ParseX3f(Source&, uint64_t start, uint64_t maxLength);
Found ParseIndd(Source&, uint64_t start, uint64_t maxLength);
Found ParsePst(Source&, uint64_t start, uint64_t maxLength);
Found ParseMobi(Source&, uint64_t start, uint64_t maxLength);
Found ParseAccess(Source&, uint64_t start, uint64_t maxLength);
Found ParseDjvu(Source&, uint64_t start, uint64_t maxLength);
Found ParseIcns(Source&, uint64_t start, uint64_t maxLength);
Found ParseDsf(Source&, uint64_t start, uint64_t maxLength);
Found ParseBlend(Source&, uint64_t start, uint64_t maxLength);
Found ParseTorrent(Source&, uint64_t start, uint64_t maxLength);
Found ParsePcap(Source&, uint64_t start, uint64_t maxLength);
Found ParsePcapng(Source&, uint64_t start, uint64_t maxLength);
Found ParseCpio(Source&, uint64_t start, uint64_t maxLength);
Found ParseSwf(Source&, uint64_t start, uint64_t maxLength);
Found ParseFits(Source&, uint64_t start, uint64_t maxLength);
Found ParseDmg(Source&, uint64_t start, uint64_t maxLength);
Found ParseVhd(Source&, uint64_t start, uint64_t maxLength);
Found ParseDwg(Source&, uint64_t start, uint64_t maxLength);
Found ParseLzip(Source&, uint64_t start, uint64_t maxLength);
Found ParseBplist(Source&, uint64_t start, uint64_t maxLength);
Found ParseJp2(Source&, uint64_t start, uint64_t maxLength);
Found ParseCaf(Source&, uint64_t start, uint64_t maxLength);
Found ParseWavPack(Source&, uint64_t start, uint64_t maxLength);
Found ParseRealMedia(Source&, uint64_t start, uint64_t maxLength);

Found CarveZipAcrossGap(Source&, uint64_t start, uint64_t maxLength, Gap& gap);
Found CarveJpegAcrossGap(Source&, uint64_t start, uint64_t maxLength, Gap& gap);
Found CarvePngAcrossGap(Source&, uint64_t start, uint64_t maxLength, Gap& gap);
Found CarvePdfAcrossGap(Source&, uint64_t start, uint64_t maxLength, Gap& gap);
Found CarveOggAcrossGap(Source&, uint64_t start, uint64_t maxLength, Gap& gap);

}  // namespace mennick
