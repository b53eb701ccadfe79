// The built-in formats, read from the definition files of the -a folder.
//
// One file per format, "<anything>.type", lines "key value":
//   name      the format's name (found-file lines, the format list, folders)
//   ext       the file-name extension, or "none"
//   category  pod, camera, office, movie, or other (listed under all files only)
//   parser    the structure parser that finds a file's true length
//   signature <offset> <hex bytes, "??" for any byte>   (repeatable)
//   maxsize   the largest file the format allows, in bytes
// A format without signatures is one that a parser of another format tells
// apart by content (DOCX inside ZIP); its parser names it by its name.
#pragma once

#include "parsers/Parser.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mennick {

enum Category : int { kAllFiles = 0, kPod = 1, kCamera = 2, kOffice = 3, kMovie = 4, kOther = -1 };

struct Signature {
  uint32_t offset = 0;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> mask;  // 0xFF where the byte must match, 0 for "??"
};

struct Format {
  std::string name;
  std::string extension;  // "none" when the format has none
  int category = kOther;
  std::string parserName;
  std::function<Found(Source&, uint64_t start, uint64_t maxLength)>
      parser;                      // a ParseFn, or a custom rule
  GapCarveFn gapCarver = nullptr;  // for files split around other data, where the family has one
  bool placesParts = false;        // see ParserEntry::placesParts
  bool everyCategory = false;      // a custom format: found under every category
  std::vector<Signature> signatures;
  uint64_t maxSize = 0;
};

class Catalog {
 public:
  // Reads every definition in the folder; false with a message on a fault.
  bool load(const std::string& folder, std::string& error);
  const std::vector<Format>& formats() const { return formats_; }
  // Case-insensitive lookup by name; nullptr when unknown.
  const Format* find(std::string_view name) const;
  // Adds a format (a custom one) after the built-in ones; false with a
  // message when its name is taken.
  bool add(Format format, std::string& error);

 private:
  std::vector<Format> formats_;
};

// Reads "<hex bytes, ?? for any byte>" (blanks ignored, 2 to 64 bytes, the
// first two fixed) into the bytes and mask of `sig`.
bool ParseSignatureBytes(const std::string& text, Signature& sig);

// The -x mask: character 1 for all files, then pod, camera, office, movie;
// a sixth "1" asks for the byte-by-byte scan.
struct CategoryMask {
  explicit CategoryMask(const std::string& text);
  bool admits(const Format& format) const;
  bool byteByByte = false;

 private:
  bool on_[5] = {};
};

}  // namespace mennick
