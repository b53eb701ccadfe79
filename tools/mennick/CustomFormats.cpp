/*
 * Turns the text of the custom-format file into catalogue Formats, each matched by a Rule built
 * from its definition lines. ParseCustomFormats strips NUL bytes, splits the text on the entry
 * separator and skips the piece before the first separator. It hands each entry's lines after its
 * name line to readDefinition, and an entry that fails is reported in `problems` and dropped. Each
 * kept Format holds its Rule through a shared_ptr captured by its parser closure. Rule::match
 * checks the start identifiers with a Cursor, then ends the file at an end identifier or at the
 * next file of the same format.
 */
#include "CustomFormats.h"

#include "Cursor.h"
#include "plugins/halvicktypes/HalvickTypesFormat.h"
#include "base/ByteCountMark.h"
#include "base/Text.h"

#include <algorithm>
#include <charconv>
#include <memory>

namespace mennick {
namespace custom_formats {
namespace {

// Caps start and end identifiers alike per entry, bounding the work one candidate can cost.
constexpr size_t kMaxIdentifiers = 64;
// A format's largest file, `max:` in the file, counts units of 1 MiB.
constexpr uint64_t kMiB = 1ull << 20;
constexpr uint64_t kMaxMiB = 1ull << 16;  // 64 GiB
constexpr uint64_t kDefaultMiB = 2048;    // 2 GiB
constexpr uint64_t kMaxStartOffset = 4096;
constexpr uint64_t kMaxExtra = 1 << 20;
// Without end identifiers, a file is cut only where another of its format starts on a multiple of
// 512 bytes of the source.
constexpr uint64_t kSector = 512;

struct EndIdentifier {
  std::string bytes;
  uint64_t extra = 0;
};

struct Rule {
  std::string name;
  std::vector<Signature> starts;
  std::vector<EndIdentifier> ends;

  Found match(Source& source, uint64_t start, uint64_t maxLength) const;
};

// Each signature must match under its mask at its offset from the cursor's start. `after` becomes
// the furthest end among them, so end identifiers are sought only past all start bytes. For
// example, 4 bytes at 0 and 2 bytes at 8 give after = 10.
bool startsHold(Cursor& c, const std::vector<Signature>& starts, uint64_t& after) {
  after = 0;
  for (const Signature& s : starts) {
    const uint8_t* p = c.seek(s.offset) ? c.peek(s.bytes.size()) : nullptr;
    if (!p) return false;
    for (size_t i = 0; i < s.bytes.size(); ++i)
      if ((p[i] & s.mask[i]) != s.bytes[i]) return false;
    after = std::max<uint64_t>(after, s.offset + s.bytes.size());
  }
  return true;
}

// Where the next file of the format begins on a sector of the source after
// the one at `start`, its start identifiers holding; 0 when none does within
// the cursor's limit.
uint64_t nextOfTheFormat(Source& source, uint64_t start, Cursor& c,
                         const std::vector<Signature>& starts) {
  const Signature& first = starts.front();
  // Only the first signature's bytes up to its first wildcard are searched for; every start
  // identifier is then checked in full at each hit.
  const std::string_view bytes(
      reinterpret_cast<const char*>(first.bytes.data()),
      std::find(first.mask.begin(), first.mask.end(), 0) - first.mask.begin());
  // Starting at first.offset + 1 skips this file's own occurrence, which sits at first.offset.
  for (uint64_t from = first.offset + 1; c.seek(from) && c.find(bytes);) {
    const uint64_t at = c.pos() - first.offset;  // the other file's start, from this one's
    from = c.pos() + 1;
    // For example, start 1000 and at 24 give 1024, which is on a sector and is tried; at 30 would
    // give 1030 and be passed over.
    if ((start + at) % kSector != 0) continue;
    // The other file is checked within what remains of this file's limit past `at`.
    Cursor other(source, start + at, c.limit() - at);
    uint64_t ignored = 0;
    if (startsHold(other, starts, ignored)) return at;
  }
  return 0;
}

// A custom format's file is never a checked one: the scan goes on inside it.
Found Rule::match(Source& source, uint64_t start, uint64_t maxLength) const {
  Cursor c(source, start, maxLength);
  uint64_t after = 0;
  if (!startsHold(c, starts, after)) return {};
  if (ends.empty()) {
    // it ends where the next file of its format begins, else at its largest size
    const uint64_t next = nextOfTheFormat(source, start, c, starts);
    // The length is the distance to the next file, or the whole limit (the format's largest size
    // or less) when none is found.
    return {next ? next : c.limit(), name, false};
  }
  uint64_t end = 0;
  for (const EndIdentifier& id : ends) {
    // only an earlier end than the one already known can win
    if (!c.seek(after) || !c.find(id.bytes)) continue;
    // The candidate end is the match's end plus the extra bytes. For example, two bytes found at
    // 5000 from the start with extra 0 give 5002, kept only if within the limit and earlier than
    // any end found so far.
    uint64_t here = c.pos() + id.bytes.size() + id.extra;
    if (here <= c.limit() && (end == 0 || here < end)) end = here;
  }
  // With end identifiers given but none found within the limit, there is no file here.
  return end ? Found{end, name, false} : Found{};
}

// The program's own name rule, so that a found type equals the stored name.
std::string safeName(std::string_view name) {
  std::string safe = halvicktypes::SafeFormatName(name);
  // A name with nothing left after the rule becomes "Unknown".
  return safe.empty() ? "Unknown" : safe;
}

bool readNumber(std::string_view text, uint64_t limit, uint64_t& value) {
  // Only a whole unsigned decimal passes: empty text, a sign, trailing characters or overflow past
  // uint64_t all fail, as does a value over `limit`.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value <= limit;
}

// Reads one entry's definition into `format` and `rule`; false with the rule
// broken. An extension that cannot name files is left out with a note, and
// the format stays (its files get the name "none").
bool readDefinition(const std::string& definition, Format& format, Rule& rule, std::string& error,
                    std::string& note) {
  uint64_t mib = kDefaultMiB;
  EndIdentifier* openEnd = nullptr;
  // CR and LF both end a line, so either kind of line end splits the same way; the empty lines a
  // CR LF pair leaves are skipped.
  for (std::string line : tovrin::Split(tovrin::ReplaceAllB(definition, "\n", "\r"), "\r")) {
    if (line.empty()) continue;
    // A line opening with two tabs continues the end identifier that idlast: opened; any other
    // line closes it, so an id: on that line cannot attach to it.
    const bool continuation = line.starts_with("\t\t");
    if (continuation && !openEnd)
      return error = "a continued line without an end identifier", false;
    if (!continuation) openEnd = nullptr;
    // These reset on every line, so a start identifier's idtype:, idfrom: and id: must share one
    // line.
    bool startId = false;
    uint64_t offset = 0;
    for (const std::string& item : tovrin::Split(tovrin::Trim(line), " ")) {
      if (item.empty()) continue;
      const size_t colon = item.find(':');
      if (colon == std::string::npos) return error = "an item without a colon", false;
      const std::string key = item.substr(0, colon), value = item.substr(colon + 1);
      if (key == "type" || key == "creator" || key == "app" || key == "idto") continue;
      if (key == "ext") {
        if (halvicktypes::UsableExtension(value))
          format.extension = tovrin::Lowercase(value);
        else
          note = "its extension is not 1 to 8 letters or digits and is not used";
      } else if (key == "max") {
        // Zero is refused because it would give the format a largest size of nothing.
        if (!readNumber(value, kMaxMiB, mib) || mib == 0)
          return error = "max is not a size from " + tovrin::MarkByteCount(kMiB) + " to " +
                         tovrin::MarkByteCount(kMaxMiB * kMiB),
                 false;
      } else if (key == "idtype") {
        startId = true;
      } else if (key == "idfrom") {
        if (!startId || !readNumber(value, kMaxStartOffset, offset))
          return error = "idfrom is not an offset up to 4096 after idtype:", false;
      } else if (key == "idlast") {
        if (rule.ends.size() >= kMaxIdentifiers) return error = "too many end identifiers", false;
        // openEnd is set to the element just added each time, so a later emplace_back that moves
        // the vector is followed by a fresh pointer.
        openEnd = &rule.ends.emplace_back();
      } else if (key == "idextra") {
        if (!openEnd || !readNumber(value, kMaxExtra, openEnd->extra))
          return error = "idextra is not a count after idlast:", false;
      } else if (key == "id") {
        Signature bytes;
        if (!ParseSignatureBytes(value, bytes))
          return error = "an identifier is not 2 to 64 hexadecimal bytes", false;
        if (startId) {
          if (rule.starts.size() >= kMaxIdentifiers)
            return error = "too many start identifiers", false;
          bytes.offset = static_cast<uint32_t>(offset);
          rule.starts.push_back(std::move(bytes));
        } else if (openEnd) {
          // An end identifier is found by an exact byte search, so a wildcard byte cannot be
          // honoured there.
          if (std::find(bytes.mask.begin(), bytes.mask.end(), 0) != bytes.mask.end())
            return error = "an end identifier holds \"??\"", false;
          openEnd->bytes.assign(bytes.bytes.begin(), bytes.bytes.end());
        } else {
          return error = "id: outside a start or end identifier", false;
        }
      } else {
        // The key is cut to 16 characters so a long item cannot swell the message.
        return error = "unknown item " + key.substr(0, 16), false;
      }
    }
  }
  // A start identifier is required: the Format's signature and the next-file search both use the
  // first one.
  if (rule.starts.empty()) return error = "no start identifier", false;
  if (std::any_of(rule.ends.begin(), rule.ends.end(),
                  [](const EndIdentifier& e) { return e.bytes.empty(); }))
    return error = "an end identifier without bytes", false;
  // At most 65536 MiB times 2^20 is 2^36 bytes, well inside uint64_t.
  format.maxSize = mib * kMiB;
  return true;
}

}  // namespace
}  // namespace custom_formats

std::vector<Format> ParseCustomFormats(const std::string& text,
                                       std::vector<std::string>& problems) {
  std::vector<Format> formats;
  std::string plain = text;
  plain.erase(std::remove(plain.begin(), plain.end(), '\0'), plain.end());
  std::vector<std::string> pieces = tovrin::Split(plain, std::string(halvicktypes::kEntrySeparator));
  // The first piece is whatever precedes the first separator, so keeping kMaxEntries entries keeps
  // kMaxEntries + 1 pieces.
  if (pieces.size() > halvicktypes::kMaxEntries + 1) {
    problems.push_back("custom formats: only the first " +
                       std::to_string(halvicktypes::kMaxEntries) + " entries are used");
    pieces.resize(halvicktypes::kMaxEntries + 1);
  }
  for (size_t i = 1; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    // The first line of an entry gives the name; an entry with no CR has only a name and an empty
    // definition, which then fails for want of a start identifier.
    const size_t lineEnd = piece.find('\r');
    Format format;
    format.name = custom_formats::safeName(piece.substr(0, lineEnd));
    // These defaults stand unless the definition changes them; only a usable ext: replaces "none".
    format.extension = "none";
    format.category = kAllFiles;
    format.everyCategory = true;
    format.parserName = "custom";
    auto rule = std::make_shared<custom_formats::Rule>();
    std::string error, note;
    if (!readDefinition(lineEnd == std::string::npos ? "" : piece.substr(lineEnd + 1), format,
                        *rule, error, note)) {
      problems.push_back("custom format " + format.name + " left out: " + error);
      continue;
    }
    if (!note.empty()) problems.push_back("custom format " + format.name + ": " + note);
    rule->name = format.name;
    // Only the first start identifier is given as the format's signature; match checks all of
    // them.
    format.signatures = {rule->starts.front()};
    // The closure owns a share of the Rule, so the Rule lives as long as any copy of the Format.
    format.parser = [rule](Source& source, uint64_t start, uint64_t maxLength) {
      return rule->match(source, start, maxLength);
    };
    formats.push_back(std::move(format));
  }
  return formats;
}

}  // namespace mennick
