// The Hyperscan database of the byte-by-byte search's literals: compiled for
// this machine, or taken from one compiled when the scanner was built.
//
// Compiling it is most of what the byte-by-byte scan's start costs: the
// compiler's code is read in and run on every start. The scanner's program
// carries the database of its built-in formats, compiled at build time
// (prebuild/), in its own code: no file of it lies where anyone could
// change it. A run takes it where the literals to search for are the ones
// it was compiled from and this machine and Hyperscan are the ones it was
// compiled for; it compiles its own otherwise (custom formats, another
// processor, another Hyperscan).
#pragma once

#include "SearchedLiterals.h"

#include <string>
#include <string_view>
#include <vector>

struct hs_database;

namespace mennick {

struct PrebuiltPatterns {
  std::string_view literals;  // EncodedLiterals of what it searches for
  std::string_view database;  // as hs_serialize_database wrote it
  // the platform it was compiled for (hs_platform_info)
  unsigned long long cpuFeatures = 0;
  unsigned tune = 0;
};

// The literals as one string: each its length in a byte, then its bytes.
std::string EncodedLiterals(const std::vector<SearchedLiteral>& literals);

// The database of `literals`, each reported by its index; nullptr with the
// reason in `error` when it cannot be compiled.
hs_database* CompileLiterals(const std::vector<SearchedLiteral>& literals, std::string& error);

// The database of `prebuilt` where it searches for `literals` and suits
// this machine and this Hyperscan; else nullptr.
hs_database* PrebuiltDatabase(const PrebuiltPatterns& prebuilt,
                              const std::vector<SearchedLiteral>& literals);

// What PrebuiltPatterns holds of the database of `literals`, compiled for
// this machine: the bytes of its literals and database, and its platform.
struct SerializedPatterns {
  std::string literals, database;
  unsigned long long cpuFeatures = 0;
  unsigned tune = 0;
  PrebuiltPatterns view() const { return {literals, database, cpuFeatures, tune}; }
};
bool SerializeLiterals(const std::vector<SearchedLiteral>& literals, SerializedPatterns& out,
                       std::string& error);

// The database of the built-in formats, compiled when the scanner's program
// was built; defined in the source the build writes for that program.
const PrebuiltPatterns& BuiltInPatterns();

}  // namespace mennick
