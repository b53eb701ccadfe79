// HTML and XML: text from the header to the end of the closing tag of the
// root element (the last one within the text, white space allowed before
// its ">"), then what the grammar lets follow the root: comments and line
// ends (see TakeMarkupTail). XML names its root by its first element after
// the prolog (declarations, comments, processing instructions, the
// document type); an XML document whose root is "svg" is an SVG drawing.
// Every search stays within the text. Checked: every byte is text.
#include "ParserList.h"
#include "TextRun.h"

#include <cstring>
#include <string>

namespace mennick {
namespace markup {
namespace {

constexpr size_t kMaxRootName = 128;

// Skips "<?...?>", "<!--...-->" and "<!...>" (with an internal subset in
// brackets) and white space; false when something else than a tag follows.
bool skipProlog(Cursor& c) {
  for (;;) {
    const uint8_t* p = c.peek(4);
    if (!p) return false;
    if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
      c.skip(1);
    } else if (p[0] == '<' && p[1] == '?') {
      if (!c.find("?>")) return false;
      c.skip(2);
    } else if (std::memcmp(p, "<!--", 4) == 0) {
      if (!c.find("-->")) return false;
      c.skip(3);
    } else if (p[0] == '<' && p[1] == '!') {
      int depth = 0;
      for (uint8_t b; c.u8(b);) {
        if (b == '[') ++depth;
        if (b == ']') --depth;
        if (b == '>' && depth <= 0) break;
      }
    } else {
      return *p == '<';
    }
  }
}

Found closeAfterRoot(Cursor& c, uint64_t from, std::string_view root, bool anyCase,
                     std::string_view format) {
  const uint64_t end = EndOfLastClosingTag(c, from, root, anyCase);
  return end ? Found{TakeMarkupTail(c, end), format, true} : Found{};
}

}  // namespace
}  // namespace markup

Found ParseHtml(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, TextLength(source, start, maxLength));
  return markup::closeAfterRoot(c, 0, "html", true, "HTML");
}

Found ParseXml(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* bom = c.peek(3);
  const bool hasBom = bom && std::memcmp(bom, "\xEF\xBB\xBF", 3) == 0;
  Cursor text(source, start,
              (hasBom ? 3 : 0) + TextLength(source, start + (hasBom ? 3 : 0), maxLength));
  if (hasBom) text.skip(3);
  if (!markup::skipProlog(text) || !text.skip(1)) return {};
  std::string root;
  for (uint8_t b; root.size() <= markup::kMaxRootName && text.u8(b);) {
    if (b == '>' || b == '/' || b == ' ' || b == '\t' || b == '\r' || b == '\n') break;
    if (b == '<') return {};
    root += static_cast<char>(b);
  }
  if (root.empty() || root.size() > markup::kMaxRootName) return {};
  return markup::closeAfterRoot(text, text.pos(), root, false, root == "svg" ? "SVG" : "XML");
}

}  // namespace mennick
