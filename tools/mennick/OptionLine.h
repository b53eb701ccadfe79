// The option line of one run, as the caller writes it at the scanner's
// prompt: options separated by runs of blanks; a name or path argument runs
// from after the blank that follows its letter up to the first "//", so it
// may hold blanks. The line comes from a root-run tool's input: every length
// is bounded, and unknown or repeated options refuse the whole line.
//
// A run over many free ranges names them all on one line ("-r" instead of
// "-o" and "-l"): one prompt and one source answer serve every range, where
// a line per range costs two exchanges with the caller for each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mennick {

constexpr size_t kMaxOptionLine = 16384;
constexpr size_t kMaxPath = 4096;
constexpr size_t kMaxName = 64;

enum class Mode { None, List, Scan, Write, OneFile };

struct ByteRange {
  uint64_t offset = 0;
  uint64_t length = 0;
  bool operator==(const ByteRange&) const = default;
};

struct Options {
  Mode mode = Mode::None;
  std::optional<uint64_t> offset;     // -o
  std::optional<uint64_t> length;     // -l (absent or empty: to the end)
  // -r "OFFSET:LENGTH,OFFSET:LENGTH...": the ranges to scan in turn, in place of -o and -l
  std::vector<ByteRange> ranges;
  std::optional<uint64_t> totalSize;  // -t
  std::optional<uint64_t> blockSize;  // -b
  std::string categories = "11111";   // -x, five or six characters
  std::string media;                  // -e
  std::string typesFolder;            // -a
  std::string customFile;             // -c
  std::string oneFileType;            // -h
  std::string outputPath;             // -p
  std::string source;                 // -d (the source line)
  bool mp3Exact = false;              // -u
  bool writeFlag = false;             // -w
  bool singleFlag = false;            // -s
};

// Parses an option line into `options`; on a fault returns false with a
// message for the user in `error`.
bool ParseOptionLine(std::string_view line, Options& options, std::string& error);

// Parses the answer to the source prompt ("-d PATH//") into options.source.
bool ParseSourceLine(std::string_view line, Options& options, std::string& error);

}  // namespace mennick
