/*
 * Loads format definitions from the ".type" files of a folder into a Catalog. Each file's "key
 * value" lines are parsed into one Format and checked, and a name already taken, compared without
 * case, is refused. `load` reads the file names in sorted order, reads each file up to a size cap
 * and parses it, then sorts the formats by name. `add` appends custom formats after that sort.
 * ParseSignatureBytes turns hex text into match bytes and a mask, and CategoryMask decides from
 * the -x text which formats a run admits.
 */
#include "Catalog.h"

#include "base/Text.h"

#include <algorithm>
#include <charconv>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sstream>

namespace mennick {
namespace catalog {
namespace {

// Checked as each name is collected, so 1024 definition files pass and a 1025th ends the load.
constexpr size_t kMaxDefinitionFiles = 1024;
// `load` reads one byte past this cap to tell a file of exactly this size from a larger one.
constexpr size_t kMaxDefinitionBytes = 16384;
// The furthest a signature may lie from the file's start: an ISO 9660 image
// names itself in its 17th 2048-byte sector.
constexpr uint32_t kMaxSignatureOffset = 32768;

// A word must be non-empty, within maxLength, not start with '.', and hold only letters, digits
// and "_-+.". So "jpeg" passes, while "../x" fails on both its leading dot and its '/'.
bool safeWord(const std::string& text, size_t maxLength) {
  if (text.empty() || text.size() > maxLength || text[0] == '.') return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '+' || c == '.';
  });
}

// Returns the word's index, which matches the Category values (pod 1 to movie 4), or kOther for
// "other". Any other word gives -2, which parseDefinition refuses. The loop starts at 1, so "all"
// is refused as well.
int categoryByWord(const std::string& word) {
  static const char* const kWords[] = {"all", "pod", "camera", "office", "movie"};
  for (int i = 1; i < 5; ++i)
    if (word == kWords[i]) return i;
  return word == "other" ? kOther : -2;
}

}  // namespace
}  // namespace catalog

bool ParseSignatureBytes(const std::string& text, Signature& sig) {
  std::string digits;
  for (char c : text)
    if (c != ' ') digits += c;
  if (digits.size() < 4 || digits.size() % 2 != 0 || digits.size() > 128) return false;
  for (size_t i = 0; i < digits.size(); i += 2) {
    std::string pair = digits.substr(i, 2);
    if (pair == "??") {
      sig.bytes.push_back(0);
      sig.mask.push_back(0);
      continue;
    }
    unsigned value = 0;
    auto [end, ec] = std::from_chars(pair.data(), pair.data() + 2, value, 16);
    if (ec != std::errc() || end != pair.data() + 2) return false;
    sig.bytes.push_back(static_cast<uint8_t>(value));
    sig.mask.push_back(0xFF);
  }
  return sig.mask[0] && sig.mask[1];
}

namespace catalog {
namespace {

// Each line is split at its first blank. Later keys overwrite earlier ones, except "signature",
// which appends. Every error path sets `error` and returns false through the comma operator.
bool parseDefinition(const std::string& text, Format& format, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Drops the '\r' of CRLF line ends so that values do not carry it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t blank = line.find(' ');
    std::string key = line.substr(0, blank);
    std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (key == "name") {
      format.name = value;
    } else if (key == "ext") {
      format.extension = value;
    } else if (key == "category") {
      format.category = categoryByWord(value);
      if (format.category == -2) return error = "unknown category " + value, false;
    } else if (key == "parser") {
      const ParserEntry* entry = ParserByName(value);
      if (!entry) return error = "unknown parser " + value, false;
      format.parserName = value;
      format.parser = entry->parse;
      format.gapCarver = entry->carveAcrossGap;
      format.placesParts = entry->placesParts;
    } else if (key == "maxsize") {
      // maxsize must be a whole decimal number and not zero.
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), format.maxSize);
      if (ec != std::errc() || end != value.data() + value.size() || format.maxSize == 0)
        return error = "bad maxsize " + value, false;
    } else if (key == "signature") {
      Signature sig;
      // "signature 0 FF D8 FF" splits into offset "0" and the hex "FF D8 FF". A value without a
      // second blank-separated part is refused.
      size_t blank2 = value.find(' ');
      std::string offset = value.substr(0, blank2);
      auto [end, ec] = std::from_chars(offset.data(), offset.data() + offset.size(), sig.offset);
      if (ec != std::errc() || end != offset.data() + offset.size() ||
          sig.offset > kMaxSignatureOffset || blank2 == std::string::npos ||
          !ParseSignatureBytes(value.substr(blank2 + 1), sig))
        return error = "bad signature " + value, false;
      format.signatures.push_back(std::move(sig));
    } else {
      return error = "unknown key " + key, false;
    }
  }
  // These checks run after every line has been read, so keys may appear in any order. "ext none"
  // passes as an ordinary word.
  if (!safeWord(format.name, 32)) return error = "missing or unsafe name", false;
  if (!safeWord(format.extension, 8)) return error = "missing or unsafe ext", false;
  if (!format.parser) return error = "missing parser", false;
  if (format.maxSize == 0) return error = "missing maxsize", false;
  return true;
}

}  // namespace
}  // namespace catalog

bool Catalog::load(const std::string& folder, std::string& error) {
  formats_.clear();
  // closedir runs on every return path, including the early errors.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return error = "cannot read the format folder " + folder, false;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    // Requiring more than five characters skips a file named just ".type".
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".type") == 0) names.push_back(name);
    if (names.size() > catalog::kMaxDefinitionFiles)
      return error = "too many format definitions", false;
  }
  // Sorting makes the parse order, and so which file is reported as the duplicate, independent of
  // readdir's order.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    // A file that cannot be opened reads nothing, so it is refused as having no name.
    std::string text(catalog::kMaxDefinitionBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.gcount() > static_cast<std::streamsize>(catalog::kMaxDefinitionBytes))
      return error = "format definition too large: " + name, false;
    text.resize(static_cast<size_t>(in.gcount()));
    Format format;
    std::string why;
    if (!catalog::parseDefinition(text, format, why))
      return error = "format definition " + name + ": " + why, false;
    // `find` ignores case, so "JPEG" in one file and "jpeg" in another count as defined twice.
    if (find(format.name)) return error = "format " + format.name + " defined twice", false;
    formats_.push_back(std::move(format));
  }
  if (formats_.empty()) return error = "no format definitions in " + folder, false;
  std::sort(formats_.begin(), formats_.end(),
            [](const Format& a, const Format& b) { return a.name < b.name; });
  return true;
}

// Custom formats go to the end, unsorted, after the built-ins that `load` sorted.
bool Catalog::add(Format format, std::string& error) {
  if (find(format.name)) return error = "the name " + format.name + " is taken", false;
  formats_.push_back(std::move(format));
  return true;
}

const Format* Catalog::find(std::string_view name) const {
  for (const Format& format : formats_)
    if (tovrin::eqNoCase(format.name, name)) return &format;
  return nullptr;
}

// Only the first five characters matter, and only '1' turns a flag on. Missing characters leave
// flags off, so "10010" admits all files and office.
CategoryMask::CategoryMask(const std::string& text) {
  for (size_t i = 0; i < 5 && i < text.size(); ++i) on_[i] = text[i] == '1';
  byteByByte = text.size() > 5 && text[5] == '1';
}

bool CategoryMask::admits(const Format& format) const {
  // A custom format is admitted when any flag is on. Otherwise the all-files flag admits every
  // format, kOther ones included; without it, only a positive category whose own flag is on.
  if (format.everyCategory) return std::find(std::begin(on_), std::end(on_), true) != std::end(on_);
  return on_[kAllFiles] || (format.category > 0 && on_[format.category]);
}

}  // namespace mennick
