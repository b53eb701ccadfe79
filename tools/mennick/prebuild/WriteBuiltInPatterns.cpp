// Writes the source of BuiltInPatterns() (PatternDatabase.h): the
// byte-by-byte search's databases of the built-in formats, compiled for the
// machine that builds the scanner. Where this machine cannot compile them,
// the source holds none, and the scanner compiles its own at each start.
//
//   MennickPrebuild TYPES_FOLDER OUTPUT_SOURCE
#include "Catalog.h"
#include "PatternDatabase.h"
#include "SearchedLiterals.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// `bytes` as a string_view's arguments in C++: a literal, in lines of hex
// escapes, and its length (it holds NUL bytes).
std::string viewOf(std::string_view bytes) {
  constexpr size_t kBytesPerLine = 32;
  std::string text = "{\"\"";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % kBytesPerLine == 0) text += "\n       \"";
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(bytes[i]));
    text += escape;
    if (i % kBytesPerLine == kBytesPerLine - 1 || i + 1 == bytes.size()) text += '"';
  }
  return text + ",\n       " + std::to_string(bytes.size()) + "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TYPES_FOLDER OUTPUT_SOURCE\n", argv[0]);
    return 2;
  }
  mennick::Catalog catalog;
  std::string error;
  if (!catalog.load(argv[1], error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  mennick::SerializedPatterns patterns;
  if (!mennick::SerializeLiterals(mennick::ChooseSearchedLiterals(catalog.formats()), patterns,
                                  error)) {
    std::fprintf(stderr, "no built-in pattern databases (the scanner compiles its own): %s\n",
                 error.c_str());
    patterns = {};
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << "// Written by MennickPrebuild when the scanner was built: the byte-by-byte\n"
         "// search's databases of the built-in formats.\n"
         "#include \"PatternDatabase.h\"\n\n"
         "namespace mennick {\n\n"
         "const PrebuiltPatterns& BuiltInPatterns() {\n"
         "  static const PrebuiltPatterns patterns{\n      "
      << viewOf(patterns.literals) << ",\n      " << viewOf(patterns.databases) << ",\n      "
      << patterns.cpuFeatures << "ULL, " << patterns.tune
      << "};\n"
         "  return patterns;\n"
         "}\n\n"
         "}  // namespace mennick\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
