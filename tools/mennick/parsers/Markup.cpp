// HTML and XML: text from the header to the end of the closing tag of the
// root element (the last one within the text), with the line end after it.
// XML names its root by its first element after the prolog (declarations,
// comments, processing instructions, the document type).
#include "ParserList.h"
#include "TextRun.h"

#include <cstring>
#include <string>

namespace mennick {
namespace {

constexpr size_t kMaxRootName = 128;

uint64_t closeAfterRoot(Cursor& c, uint64_t from, std::string_view closingTag, bool anyCase) {
    uint64_t textEnd = SkipText(c);
    uint64_t end = EndOfLastMark(c, from, textEnd, closingTag, anyCase);
    return end ? TakeLineEnd(c, end) : 0;
}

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

}  // namespace

Found ParseHtml(Source& source, uint64_t start, uint64_t maxLength) {
    Cursor c(source, start, maxLength);
    uint64_t end = closeAfterRoot(c, 0, "</html>", true);
    return end ? Found{end, "HTML"} : Found{};
}

Found ParseXml(Source& source, uint64_t start, uint64_t maxLength) {
    Cursor c(source, start, maxLength);
    const uint8_t* bom = c.peek(3);
    if (bom && std::memcmp(bom, "\xEF\xBB\xBF", 3) == 0) c.skip(3);
    if (!skipProlog(c) || !c.skip(1)) return {};
    std::string root;
    for (uint8_t b; root.size() <= kMaxRootName && c.u8(b);) {
        if (b == '>' || b == '/' || b == ' ' || b == '\t' || b == '\r' || b == '\n') break;
        if (!IsTextByte(b) || b == '<') return {};
        root += static_cast<char>(b);
    }
    if (root.empty() || root.size() > kMaxRootName) return {};
    uint64_t from = c.pos();
    c.seek(0);
    uint64_t end = closeAfterRoot(c, from, "</" + root + ">", false);
    return end ? Found{end, "XML"} : Found{};
}

}  // namespace mennick
