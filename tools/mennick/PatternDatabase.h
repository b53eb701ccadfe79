// The Hyperscan databases of the byte-by-byte search's literals: compiled
// for this machine, or taken from those compiled when the scanner was built.
//
// The literals are searched for in runs of at most kMostLiteralsPerDatabase,
// one database each: Hyperscan searches up to about ninety literals with a
// fast engine and more with a slower one, and on random data two searches
// of half the catalogue's literals each take about 0.27 ns a byte where one
// search of all of them takes 0.39.
//
// Compiling them is most of what the byte-by-byte scan's start costs: the
// compiler's code is read in and run on every start. The scanner's program
// carries the databases of its built-in formats, compiled at build time
// (prebuild/), in its own code: no file of them lies where anyone could
// change it. A run takes them where the literals to search for are the
// ones they were compiled from and this machine and Hyperscan are the ones
// they were compiled for; it compiles its own otherwise (custom formats,
// another processor, another Hyperscan).
#pragma once

#include "SearchedLiterals.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct hs_database;

namespace mennick {

constexpr size_t kMostLiteralsPerDatabase = 88;

struct FreeDatabase {
  void operator()(hs_database* database) const;
};
using Database = std::unique_ptr<hs_database, FreeDatabase>;

struct PrebuiltPatterns {
  std::string_view literals;   // EncodedLiterals of what they search for
  std::string_view databases;  // each its length in 8 bytes, then hs_serialize_database's bytes
  // the platform they were compiled for (hs_platform_info)
  unsigned long long cpuFeatures = 0;
  unsigned tune = 0;
};

// The literals as one string: each its length in a byte, then its bytes.
std::string EncodedLiterals(const std::vector<SearchedLiteral>& literals);

// The databases of `literals`, each literal reported by its index; none,
// with the reason in `error`, when they cannot be compiled.
std::vector<Database> CompileLiterals(const std::vector<SearchedLiteral>& literals,
                                      std::string& error);

// The databases of `prebuilt` where they search for `literals` and suit
// this machine and this Hyperscan; else none.
std::vector<Database> PrebuiltDatabases(const PrebuiltPatterns& prebuilt,
                                        const std::vector<SearchedLiteral>& literals);

// What PrebuiltPatterns holds of the databases of `literals`, compiled for
// this machine: the bytes of its literals and databases, and its platform.
struct SerializedPatterns {
  std::string literals, databases;
  unsigned long long cpuFeatures = 0;
  unsigned tune = 0;
  PrebuiltPatterns view() const { return {literals, databases, cpuFeatures, tune}; }
};
bool SerializeLiterals(const std::vector<SearchedLiteral>& literals, SerializedPatterns& out,
                       std::string& error);

// The databases of the built-in formats, compiled when the scanner's
// program was built; defined in the source the build writes for that
// program.
const PrebuiltPatterns& BuiltInPatterns();

}  // namespace mennick
