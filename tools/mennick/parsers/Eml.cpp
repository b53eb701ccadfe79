// A mail message saved on its own (EML): text, header fields "Name: value"
// (continued on lines that begin with a blank) up to an empty line, then
// the body. A message of several parts ends with its closing boundary line
// "--<boundary>--" and the line end after it; a message of one part has no
// end of its own, and ends with its last line of text (see EndOfTextLines).
// The header must name the sender and one more field of a message.
// Checked: every byte is text.
#include "ParserList.h"
#include "TextRun.h"
#include "base/Text.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace mennick {
namespace eml {
namespace {

// a header line has at most 998 bytes by the mail standard; some programs write longer ones
constexpr size_t kMaxHeaderLine = 8192;
constexpr int kMaxHeaderLines = 4096;
constexpr size_t kMaxBoundary = 200;

bool isBlank(char b) { return b == ' ' || b == '\t'; }

struct Header {
  uint64_t end = 0;  // after the empty line that closes it
  bool from = false, message = false;
  std::string contentType;
};

// Reads the header fields; end 0 when the text is no message header.
Header readHeader(Cursor& c) {
  Header header;
  std::string field;  // the field being read, with its continuation lines
  auto close = [&header, &field] {
    const size_t colon = field.find(':');
    const std::string_view name = std::string_view(field).substr(0, colon);
    header.from |= tovrin::eqNoCase(name, "From");
    for (std::string_view kind : {"Date", "Subject", "Message-ID", "Received", "To"})
      header.message |= tovrin::eqNoCase(name, kind);
    if (tovrin::eqNoCase(name, "Content-Type")) header.contentType = field.substr(colon + 1);
    field.clear();
  };
  for (int lines = 0; lines < kMaxHeaderLines; ++lines) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kMaxHeaderLine, c.limit() - c.pos()));
    const char* p = reinterpret_cast<const char*>(c.peek(n));
    const char* lineEnd = p ? static_cast<const char*>(std::memchr(p, '\n', n)) : nullptr;
    if (!lineEnd) return {};
    std::string line(p, lineEnd);
    c.skip(line.size() + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      if (!field.empty()) close();
      if (!header.from || !header.message) return {};
      header.end = c.pos();
      return header;
    }
    if (isBlank(line[0])) {
      if (field.empty()) return {};
      field += line;
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string::npos ||
        line.find_first_of(" \t") < colon)  // a field name has no blanks
      return {};
    if (!field.empty()) close();
    field = line;
  }
  return {};
}

// The boundary of a message of several parts, from its content type; empty
// for a message of one part.
std::string boundaryOf(const std::string& contentType) {
  const std::string type = tovrin::Trim(contentType);
  constexpr std::string_view kParameter = "boundary=";
  size_t at = tovrin::findNoCase(type, kParameter);
  if (!tovrin::startsWithNoCase(type, "multipart/") || at == std::string::npos) return {};
  at += kParameter.size();
  const bool quoted = at < type.size() && type[at] == '"';
  if (quoted) ++at;
  const size_t end = type.find_first_of(quoted ? "\"" : "; \t", at);
  const std::string boundary = type.substr(at, end == std::string::npos ? end : end - at);
  return boundary.size() <= kMaxBoundary ? boundary : std::string{};
}

}  // namespace
}  // namespace eml

Found ParseEml(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, TextLength(source, start, maxLength));
  const eml::Header header = eml::readHeader(c);
  if (!header.end) return {};
  const std::string boundary = eml::boundaryOf(header.contentType);
  if (boundary.empty()) {
    const uint64_t end = EndOfTextLines(source, start, c, header.end);
    return end > header.end ? Found{end, "EML", true} : Found{};
  }
  // the closing delimiter begins a line
  const std::string closing = "\n--" + boundary + "--";
  if (!FindInText(c, header.end - 1, closing)) return {};
  return {TakeLineEnd(c, c.pos() + closing.size()), "EML", true};
}

}  // namespace mennick
