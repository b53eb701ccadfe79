/*
 * Finds where a PDF's cross reference places its objects and checks that each object's "N G obj"
 * text stands at its place. The reader takes either the classic "xref" table or a cross-reference
 * stream and turns it into PdfPlace entries, which are sorted by offset and cleared of duplicates.
 * Small helpers scan the text read from the Source for numbers, dictionary keys and arrays. Size
 * caps bound every read, every inflate and the number of entries. PdfFlateStream reuses the
 * stream-object reader to find a flate stream's data.
 */
#include "PdfObjects.h"

#include "Inflate.h"
#include "../Bytes.h"
#include "../Source.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace mennick {
namespace pdf_objects {
namespace {

constexpr size_t kDictionaryReach = 4096;             // an object's header and dictionary
constexpr uint64_t kMaxPlaces = 1 << 18;              // objects listed, at the most
constexpr uint64_t kMaxStreamBytes = 16 << 20;        // a cross-reference stream, stored
// Forty bytes per place is twice the twenty bytes that each classic table entry takes.
constexpr uint64_t kMaxTableBytes = kMaxPlaces * 40;  // a classic table, read
constexpr int kMaxDigits = 15;

// NUL counts as white space, as PDF treats it.
bool isSpace(char ch) { return std::isspace(static_cast<unsigned char>(ch)) || ch == '\0'; }
bool isDigit(char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }

// A number at `i` in `s`, moving past it.
std::optional<uint64_t> numberAt(std::string_view s, size_t& i) {
  uint64_t value = 0;
  size_t from = i;
  // At most 15 digits are taken, so the value stays below 10^15 and cannot overflow.
  for (; i < s.size() && isDigit(s[i]) && i - from < kMaxDigits; ++i)
    value = value * 10 + (s[i] - '0');
  // Fails on no digit, or on a sixteenth digit; on "12a", 12 is returned and `i` is left on 'a'.
  if (i == from || (i < s.size() && isDigit(s[i]))) return {};
  return value;
}

void skipSpaces(std::string_view s, size_t& i) {
  while (i < s.size() && isSpace(s[i])) ++i;
}

// "N G obj" at the start of `s`: its length.
std::optional<size_t> objectHeader(std::string_view s) {
  size_t i = 0;
  for (int number = 0; number < 2; ++number) {
    // Each of the two numbers must be followed by at least one space, so "1 0obj" is refused.
    if (!numberAt(s, i) || i >= s.size() || !isSpace(s[i])) return {};
    skipSpaces(s, i);
  }
  if (!s.substr(i).starts_with("obj")) return {};
  return i + 3;
}

// Where the name `key` stands in the dictionary, followed by no further
// letter of a longer name ("/Length" is not "/Length1"); npos when absent.
size_t keyAt(std::string_view dict, std::string_view key) {
  // Searches go on one byte past each match, so in "/Length1 5 /Length 9" the first hit is skipped
  // and the second is returned.
  for (size_t at = dict.find(key); at != std::string_view::npos; at = dict.find(key, at + 1)) {
    const size_t after = at + key.size();
    if (after >= dict.size() || !std::isalnum(static_cast<unsigned char>(dict[after]))) return at;
  }
  return std::string_view::npos;
}

// The direct number the dictionary gives `key`; nothing for a reference
// to another object ("N G R") or a missing key.
std::optional<uint64_t> dictNumber(std::string_view dict, std::string_view key) {
  size_t i = keyAt(dict, key);
  if (i == std::string_view::npos) return {};
  i += key.size();
  skipSpaces(dict, i);
  // This holds nothing when no digits follow the key.
  const std::optional<uint64_t> value = numberAt(dict, i);
  size_t j = i;
  skipSpaces(dict, j);
  // Looks ahead for "G R": in "/Size 5 0 R" the result is nothing, while "/Size 5 /W" gives 5.
  if (j < dict.size() && isDigit(dict[j]) && numberAt(dict, j)) {
    skipSpaces(dict, j);
    if (j < dict.size() && dict[j] == 'R') return {};
  }
  return value;
}

// The numbers of the array the dictionary gives `key`.
std::vector<uint64_t> dictArray(std::string_view dict, std::string_view key) {
  size_t i = keyAt(dict, key);
  std::vector<uint64_t> values;
  if (i == std::string_view::npos) return values;
  i += key.size();
  skipSpaces(dict, i);
  if (i >= dict.size() || dict[i] != '[') return values;
  for (++i, skipSpaces(dict, i); i < dict.size() && dict[i] != ']'; skipSpaces(dict, i)) {
    const std::optional<uint64_t> value = numberAt(dict, i);
    // Any element that is not a plain number empties the whole result.
    if (!value) return {};
    values.push_back(*value);
  }
  // An array with no closing ']' within the text gives nothing.
  return i < dict.size() ? values : std::vector<uint64_t>{};
}

// An object's header and dictionary, up to the "stream" keyword, with the
// offset of its data on the source.
struct StreamObject {
  std::string dict;
  uint64_t data = 0;
};
std::optional<StreamObject> streamObjectAt(Source& source, uint64_t at) {
  char head[32];
  // A 32-byte header check comes first, so a place that is not an object costs no 4096-byte read.
  if (!objectHeader({head, source.read(at, head, sizeof head)})) return {};
  std::string text(kDictionaryReach, '\0');
  text.resize(source.read(at, text.data(), text.size()));
  const std::optional<size_t> header = objectHeader(text);
  const size_t keyword = text.find("stream");
  // "stream" must come after the header, not inside it.
  if (!header || keyword == std::string::npos || keyword < *header) return {};
  size_t data = keyword + 6;
  // The keyword must end with CRLF or LF; a lone CR is refused.
  if (text.compare(data, 2, "\r\n") == 0)
    data += 2;
  else if (text.compare(data, 1, "\n") == 0)
    data += 1;
  else
    return {};
  // The dictionary text runs from the header's end to the keyword; `data` is the absolute offset
  // on the source.
  return StreamObject{text.substr(*header, keyword - *header), at + data};
}

std::string placeText(uint64_t number, uint64_t generation) {
  return std::to_string(number) + " " + std::to_string(generation) + " obj";
}

// The subsections of a classic table at `at`: "first count" lines, each
// followed by its entries "offset generation n|f".
std::vector<PdfPlace> readTable(Source& source, uint64_t at) {
  // ReadPdfCrossReference has already read four bytes at `at`, so the subtraction does not wrap.
  Cursor c(source, at, std::min(source.size() - at, kMaxTableBytes));
  std::vector<PdfPlace> places;
  auto token = [&c](std::string& out) {
    out.clear();
    for (const uint8_t* p; (p = c.peek(1)) && isSpace(static_cast<char>(*p));) c.skip(1);
    // Tokens stop at 16 characters, so a longer run is read as several tokens.
    for (const uint8_t* p; (p = c.peek(1)) && !isSpace(static_cast<char>(*p)) && out.size() < 16;
         c.skip(1))
      out += static_cast<char>(*p);
    return !out.empty();
  };
  auto number = [&](uint64_t& value) {
    std::string text;
    size_t i = 0;
    if (!token(text)) return false;
    const std::optional<uint64_t> read = numberAt(text, i);
    // The whole token must be a number, so "12x" is refused.
    return read && i == text.size() && (value = *read, true);
  };
  std::string word;
  if (!token(word) || word != "xref") return {};
  uint64_t listed = 0;
  for (uint64_t first = 0, count = 0;;) {
    const uint64_t keep = c.pos();
    if (token(word) && word == "trailer") return places;
    // Rewinds when the token was not "trailer", so it can be read again as a subsection's first
    // number.
    c.seek(keep);
    // Caps the running total of entries across all subsections, not just each one.
    if (!number(first) || !number(count) || (listed += count) > kMaxPlaces) return {};
    for (uint64_t i = 0; i < count; ++i) {
      uint64_t offset = 0, generation = 0;
      if (!number(offset) || !number(generation) || !token(word)) return {};
      // Only in-use entries are kept; "5 2" then lists objects 5 and 6, and free ('f') entries are
      // dropped.
      if (word == "n")
        places.push_back({offset, placeText(first + i, generation)});
      else if (word != "f")
        return {};
    }
  }
}

// A cross-reference stream's rows, inflated and with the row predictor
// undone; empty when they cannot be had.
std::vector<uint8_t> streamRows(Source& source, const StreamObject& object, size_t rowSize) {
  const std::optional<uint64_t> length = dictNumber(object.dict, "/Length");
  const std::optional<uint64_t> predictor = dictNumber(object.dict, "/Predictor");
  // A /Length given by reference is refused here as well.
  if (!length || *length > kMaxStreamBytes) return {};
  std::vector<uint8_t> bytes;
  Cursor c(source, object.data, *length);
  if (keyAt(object.dict, "/Filter") == std::string_view::npos) {
    bytes.resize(*length);
    if (!c.read(bytes.data(), bytes.size())) return {};
  } else {
    // Flate is the only filter taken; any other filter ends the read.
    if (keyAt(object.dict, "/FlateDecode") == std::string_view::npos) return {};
    std::vector<uint8_t> output(64 * 1024);
    const uint64_t most = kMaxPlaces * (rowSize + 1);
    auto keep = [&](const uint8_t* p, size_t n) {
      // Output past `most` (one filter byte plus one row per allowed place) is dropped rather than
      // stored.
      if (bytes.size() + n <= most) bytes.insert(bytes.end(), p, p + n);
    };
    if (!InflateStream(c, 15, output, keep)) return {};
  }
  if (!predictor || *predictor == 1) return bytes;
  // PNG rows: a filter byte each; "None" and "Up" are what writers use
  if (*predictor < 10 || dictNumber(object.dict, "/Columns").value_or(0) != rowSize) return {};
  std::vector<uint8_t> rows, previous(rowSize, 0);
  for (size_t at = 0; at + rowSize + 1 <= bytes.size(); at += rowSize + 1) {
    const uint8_t filter = bytes[at];
    // Only filter 0 (None) and 2 (Up) are undone.
    if (filter > 2 || filter == 1) return {};
    for (size_t i = 0; i < rowSize; ++i)
      previous[i] = static_cast<uint8_t>(bytes[at + 1 + i] + (filter == 2 ? previous[i] : 0));
    rows.insert(rows.end(), previous.begin(), previous.end());
  }
  return rows;
}

std::vector<PdfPlace> readStream(Source& source, uint64_t at) {
  const std::optional<StreamObject> object = streamObjectAt(source, at);
  // The dictionary must name /XRef.
  if (!object || keyAt(object->dict, "/XRef") == std::string_view::npos) return {};
  const std::vector<uint64_t> widths = dictArray(object->dict, "/W");
  const std::optional<uint64_t> size = dictNumber(object->dict, "/Size");
  std::vector<uint64_t> index = dictArray(object->dict, "/Index");
  // With no /Index, one subsection from 0 to /Size is used.
  if (index.empty() && size) index = {0, *size};
  if (widths.size() != 3 || index.size() % 2 != 0 ||
      std::any_of(widths.begin(), widths.end(), [](uint64_t w) { return w > 8; }))
    return {};
  const size_t rowSize = widths[0] + widths[1] + widths[2];
  if (rowSize == 0) return {};
  const std::vector<uint8_t> rows = streamRows(source, *object, rowSize);
  std::vector<PdfPlace> places;
  size_t row = 0;
  for (size_t i = 0; i < index.size(); i += 2) {
    // Each subsection must fit in the rows that were decoded; a short or empty decode returns
    // nothing.
    if (index[i + 1] > kMaxPlaces || (row + index[i + 1]) * rowSize > rows.size()) return {};
    for (uint64_t n = 0; n < index[i + 1]; ++n, ++row) {
      const uint8_t* p = rows.data() + row * rowSize;
      // A zero first width means type 1. With /W [1 2 1], the row 01 00 2A 00 gives offset 42 and
      // generation 0; types 0 and 2 are skipped.
      const uint64_t type = widths[0] ? beN(p, widths[0]) : 1;
      if (type == 1)
        places.push_back({beN(p + widths[0], widths[1]),
                          placeText(index[i] + n, beN(p + widths[0] + widths[1], widths[2]))});
    }
  }
  return places;
}

}  // namespace
}  // namespace pdf_objects

std::optional<uint64_t> StartxrefOffset(Cursor& c, uint64_t pointer) {
  if (!c.seek(pointer + std::string_view("startxref").size())) return {};
  for (const uint8_t* p; (p = c.peek(1)) && std::isspace(*p);) c.skip(1);
  uint64_t offset = 0;
  int digits = 0;
  // The loop may take a sixteenth digit only so that the check below can refuse it.
  for (const uint8_t* p; (p = c.peek(1)) && std::isdigit(*p) && digits <= pdf_objects::kMaxDigits;
       c.skip(1), ++digits)
    offset = offset * 10 + (*p - '0');
  if (digits == 0 || digits > pdf_objects::kMaxDigits) return {};
  return offset;
}

std::vector<PdfPlace> ReadPdfCrossReference(Source& source, uint64_t at, uint64_t offset) {
  char head[4] = {};
  if (source.read(at, head, sizeof head) != sizeof head) return {};
  std::vector<PdfPlace> places;
  if (std::string_view(head, 4) == "xref") {
    places = pdf_objects::readTable(source, at);
    // A table's own place ("xref") is listed only when it lists objects; a stream's own object is
    // among its entries.
    if (!places.empty()) places.push_back({offset, "xref"});
  } else {
    places = pdf_objects::readStream(source, at);
  }
  std::sort(places.begin(), places.end(),
            [](const PdfPlace& a, const PdfPlace& b) { return a.offset < b.offset; });
  // one object to an offset, the stream's own place listed in it
  auto same = [](const PdfPlace& a, const PdfPlace& b) { return a.offset == b.offset; };
  places.erase(std::unique(places.begin(), places.end(),
                           [&](const PdfPlace& a, const PdfPlace& b) {
                             // Entries that are the same in offset and text are merged; two
                             // different texts at one offset remain for the check below.
                             return same(a, b) && a.text == b.text;
                           }),
               places.end());
  if (std::adjacent_find(places.begin(), places.end(), same) != places.end()) return {};
  return places;
}

bool PdfPlaceHolds(Source& source, uint64_t start, const PdfPlace& place) {
  // the byte before must end what came before: "11 0 obj" is not "1 0 obj"
  const uint64_t from = start + place.offset - (place.offset ? 1 : 0);
  std::string bytes(place.text.size() + 1, '\0');
  // For offset 100 and "1 0 obj", bytes from start+99 are read, eight of them; the first must not
  // be a digit.
  const size_t want = start + place.offset - from + place.text.size();
  if (source.read(from, bytes.data(), want) != want) return false;
  if (place.offset && pdf_objects::isDigit(bytes[0])) return false;
  return std::string_view(bytes).substr(want - place.text.size(), place.text.size()) == place.text;
}

std::optional<PdfStream> PdfFlateStream(Source& source, uint64_t at) {
  const std::optional<pdf_objects::StreamObject> object = pdf_objects::streamObjectAt(source, at);
  // Only a /FlateDecode stream is taken; a /Length given by reference gives nothing below.
  if (!object || pdf_objects::keyAt(object->dict, "/FlateDecode") == std::string_view::npos)
    return {};
  const std::optional<uint64_t> length = pdf_objects::dictNumber(object->dict, "/Length");
  if (!length) return {};
  return PdfStream{object->data, *length};
}

}  // namespace mennick
