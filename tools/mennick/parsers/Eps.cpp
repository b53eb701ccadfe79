// Encapsulated PostScript (EPS), and Illustrator drawings written as
// PostScript (AI, told apart by the "%%Creator:" comment of the header).
// A plain EPS is PostScript from its "%!PS-Adobe-... EPSF-" line; it has no
// length, and ends with the "%%EOF" comment that closes it (and one line end
// after it): the first such comment that is not inside a document embedded
// between "%%BeginDocument" and "%%EndDocument". An EPS with a binary header
// names its PostScript and its TIFF or metafile preview by offset and length,
// and ends where the last of them ends. Checked: in a plain file, the
// PostScript is text byte by byte (binary data in it leaves the file
// unchecked: its end was searched for, not placed); in a file with a binary
// header, the PostScript ends with its "%%EOF" line where the header says
// (with fill after it at the most) and a TIFF preview's walk ends where the
// header says (a metafile preview is not walked).
#include "ParserList.h"
#include "TextRun.h"
#include "../Bytes.h"
#include "../Source.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace mennick {
namespace eps {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kPostScriptStart = "%!PS-Adobe-", kEof = "%%EOF";
constexpr std::string_view kBeginDocument = "%%BeginDocument", kEndDocument = "%%EndDocument";
constexpr size_t kMaxHeaderComments = 4096;
constexpr uint32_t kBinaryMagic = 0xC6D3D0C5;
constexpr uint32_t kBinaryHeader = 30;
constexpr uint64_t kMostFill = 4096;  // after the PostScript's end, in its section

// How many times the search's text occurs in [from, to).
uint64_t occurrences(ForwardSearch& search, uint64_t from, uint64_t to) {
  uint64_t count = 0;
  for (uint64_t at; (at = search.next(from, to)) != ForwardSearch::kNone; from = at + 1) ++count;
  return count;
}

// The header comments, up to "%%EndComments" or the first line that is no
// comment: "EPS" or "AI" when the first line says EPSF or the creator is
// Illustrator; empty for other PostScript.
std::string_view kindOf(Cursor& c) {
  const size_t n = static_cast<size_t>(std::min<uint64_t>(kMaxHeaderComments, c.limit()));
  const uint8_t* p = c.peek(n);
  if (!p) return {};
  const std::string_view header(reinterpret_cast<const char*>(p), n);
  const size_t firstLineEnd = header.find_first_of("\r\n");
  bool eps = header.substr(0, firstLineEnd).find(" EPSF-") != std::string_view::npos;
  for (size_t at = firstLineEnd; at < header.size();) {
    at = header.find_first_not_of("\r\n", at);
    if (at == std::string_view::npos || header[at] != '%') break;
    const size_t end = std::min(header.find_first_of("\r\n", at), header.size());
    const std::string_view line = header.substr(at, end - at);
    if (line.starts_with("%%Creator:") && line.find("Adobe Illustrator") != std::string_view::npos)
      return "AI";
    if (line.starts_with("%%EndComments")) break;
    at = end;
  }
  return eps ? "EPS" : std::string_view{};
}

// Whether the `length` bytes at `at` are all text.
bool isText(Source& source, uint64_t at, uint64_t length) {
  return TextLength(source, at, length) == length;
}

// The end of PostScript text that starts at `start`: after its closing
// "%%EOF" line; 0 when it has none before `limit`.
uint64_t postScriptEnd(Source& source, Cursor& c, uint64_t start, uint64_t limit) {
  ForwardSearch& eofs = source.search(std::string(kEof));
  ForwardSearch& begins = source.search(std::string(kBeginDocument));
  ForwardSearch& ends = source.search(std::string(kEndDocument));
  for (uint64_t from = start;;) {
    const uint64_t eof = eofs.next(from, limit);
    if (eof == ForwardSearch::kNone) return 0;
    // an embedded document's own end is not the file's
    if (occurrences(begins, start, eof) <= occurrences(ends, start, eof))
      return TakeLineEnd(c, eof - start + kEof.size());
    from = eof + 1;
  }
}

// Whether the PostScript of `length` bytes at `at` ends with its "%%EOF"
// line, and blanks, line ends or zeros after it fill the rest.
bool endsWithItsEofLine(Source& source, Cursor& c, uint64_t at, uint64_t length) {
  const uint64_t end = postScriptEnd(source, c, at, at + length);
  if (!end || length - end > kMostFill || !c.seek(end)) return false;
  const uint8_t* fill = c.peek(length - end);
  return fill && std::all_of(fill, fill + (length - end), [](uint8_t b) {
           return b == 0 || b == ' ' || b == '\t' || b == '\r' || b == '\n';
         });
}

Found parseBinaryHeader(Source& source, uint64_t start, Cursor& c) {
  const uint8_t* h = c.peek(kBinaryHeader);
  if (!h) return {};
  uint64_t end = kBinaryHeader;
  uint32_t sections[3][2];  // PostScript, metafile, TIFF: offset and length
  for (int i = 0; i < 3; ++i) {
    sections[i][0] = le32(h + 4 + 8 * i);
    sections[i][1] = le32(h + 8 + 8 * i);
    if (sections[i][0] == 0 && sections[i][1] == 0 && i > 0) continue;
    if (sections[i][0] < kBinaryHeader || sections[i][1] == 0 ||
        !c.holds(sections[i][0], sections[i][1]))
      return {};
    end = std::max<uint64_t>(end, uint64_t(sections[i][0]) + sections[i][1]);
  }
  // each section begins as its format does
  static constexpr std::string_view kMagics[3][2] = {{kPostScriptStart, kPostScriptStart},
                                                     {"\xD7\xCD\xC6\x9A"sv, "\x01\x00\x09\x00"sv},
                                                     {"II*\0"sv, "MM\0*"sv}};
  for (int i = 0; i < 3; ++i) {
    if (sections[i][1] == 0) continue;
    uint8_t magic[11] = {};
    const size_t n = kMagics[i][0].size();
    if (source.read(start + sections[i][0], magic, n) != n) return {};
    const std::string_view seen(reinterpret_cast<const char*>(magic), n);
    if (seen != kMagics[i][0] && seen.substr(0, kMagics[i][1].size()) != kMagics[i][1]) return {};
  }
  const uint64_t psAt = start + sections[0][0], psLength = sections[0][1];
  Cursor postScript(source, psAt, psLength);
  const std::string_view kind = kindOf(postScript);
  if (kind.empty()) return {};
  const uint64_t tiffAt = start + sections[2][0], tiffLength = sections[2][1];
  const bool checked =
      endsWithItsEofLine(source, postScript, psAt, psLength) && sections[1][1] == 0 &&
      (tiffLength == 0 || ParseTiff(source, tiffAt, tiffLength).length == tiffLength);
  return {end, kind, checked};
}

}  // namespace
}  // namespace eps

Found ParseEps(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(eps::kPostScriptStart.size());
  if (!h) return {};
  if (le32(h) == eps::kBinaryMagic) return eps::parseBinaryHeader(source, start, c);
  if (std::memcmp(h, eps::kPostScriptStart.data(), eps::kPostScriptStart.size()) != 0) return {};
  const std::string_view kind = eps::kindOf(c);
  if (kind.empty()) return {};
  const uint64_t end = eps::postScriptEnd(source, c, start, start + c.limit());
  return end ? Found{end, kind, eps::isText(source, start, end)} : Found{};
}

}  // namespace mennick
