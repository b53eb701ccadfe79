/*
 * Builds the Hyperscan block-mode databases for the search's literals, either by compiling them,
 * with the literals shared evenly over as many databases as kMostLiteralsPerDatabase needs, or by
 * loading serialized ones once they are checked to fit. EncodedLiterals is the key that ties
 * serialized databases to the exact literals they came from. SerializeLiterals writes the
 * length-prefixed layout that PrebuiltDatabases reads back.
 */
#include "PatternDatabase.h"

#include <hs/hs.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace mennick {

namespace pattern_database {
namespace {
// How many databases the literals are searched for in.
size_t databasesFor(const std::vector<SearchedLiteral>& literals) {
  // Ceiling division: 88 literals need one database, 89 need two, and none need none.
  return (literals.size() + kMostLiteralsPerDatabase - 1) / kMostLiteralsPerDatabase;
}
}  // namespace
}  // namespace pattern_database

void FreeDatabase::operator()(hs_database* database) const { hs_free_database(database); }

std::string EncodedLiterals(const std::vector<SearchedLiteral>& literals) {
  std::string encoded;
  for (const SearchedLiteral& literal : literals) {
    // The length prefix keeps the encoding unambiguous: ["ab","c"] and ["a","bc"] encode
    // differently.
    encoded += static_cast<char>(literal.bytes.size());  // a signature has 64 bytes at most
    encoded += literal.bytes;
  }
  return encoded;
}

std::vector<Database> CompileLiterals(const std::vector<SearchedLiteral>& literals,
                                      std::string& error) {
  const size_t count = pattern_database::databasesFor(literals);
  std::vector<Database> databases;
  for (size_t run = 0; run < count; ++run) {
    std::vector<const char*> bytes;
    std::vector<size_t> lengths;
    std::vector<unsigned> flags, ids;
    // Literals are shared out evenly by index: 100 give databases of indices 0 to 49 and 50 to 99,
    // not 88 and 12. Each id is the literal's index in the whole list, so a match from any
    // database names its literal directly.
    for (size_t i = literals.size() * run / count; i < literals.size() * (run + 1) / count; ++i) {
      bytes.push_back(literals[i].bytes.data());
      lengths.push_back(literals[i].bytes.size());
      flags.push_back(0);
      ids.push_back(static_cast<unsigned>(i));
    }
    hs_database* database = nullptr;
    hs_compile_error_t* failure = nullptr;
    if (hs_compile_lit_multi(bytes.data(), flags.data(), ids.data(), lengths.data(),
                             static_cast<unsigned>(ids.size()), HS_MODE_BLOCK, nullptr, &database,
                             &failure) != HS_SUCCESS) {
      error =
          failure && failure->message ? failure->message : "the signatures could not be compiled";
      hs_free_compile_error(failure);
      // The databases already compiled are freed with the vector, and none are returned.
      return {};
    }
    databases.emplace_back(database);
  }
  return databases;
}

std::vector<Database> PrebuiltDatabases(const PrebuiltPatterns& prebuilt,
                                        const std::vector<SearchedLiteral>& literals) {
  hs_platform_info_t machine{};
  // Serialized databases are used only on a machine with the same tune and CPU features, and only
  // for the very same literals.
  if (hs_populate_platform(&machine) != HS_SUCCESS || machine.tune != prebuilt.tune ||
      machine.cpu_features != prebuilt.cpuFeatures ||
      prebuilt.literals != EncodedLiterals(literals))
    return {};
  std::vector<Database> databases;
  std::string_view rest = prebuilt.databases;
  while (!rest.empty()) {
    uint64_t length = 0;
    if (rest.size() < sizeof length) return {};
    // Each length takes 8 bytes in this machine's byte order, as SerializeLiterals wrote it; a
    // truncated length or body turns the whole set down.
    std::memcpy(&length, rest.data(), sizeof length);
    rest.remove_prefix(sizeof length);
    if (length > rest.size()) return {};
    hs_database* database = nullptr;
    // (which also turns down a database of another Hyperscan version)
    if (hs_deserialize_database(rest.data(), length, &database) != HS_SUCCESS) return {};
    databases.emplace_back(database);
    rest.remove_prefix(length);
  }
  // A count other than the one the literals would compile to is refused too.
  if (databases.size() != pattern_database::databasesFor(literals)) return {};
  return databases;
}

bool SerializeLiterals(const std::vector<SearchedLiteral>& literals, SerializedPatterns& out,
                       std::string& error) {
  hs_platform_info_t machine{};
  if (hs_populate_platform(&machine) != HS_SUCCESS) {
    error = "this machine's platform is unknown to Hyperscan";
    return false;
  }
  const std::vector<Database> databases = CompileLiterals(literals, error);
  if (databases.empty()) return false;
  out.databases.clear();
  for (const Database& database : databases) {
    char* bytes = nullptr;
    size_t length = 0;
    if (hs_serialize_database(database.get(), &bytes, &length) != HS_SUCCESS) {
      error = "a database could not be serialized";
      return false;
    }
    const uint64_t length64 = length;
    out.databases.append(reinterpret_cast<const char*>(&length64), sizeof length64);
    out.databases.append(bytes, length);
    std::free(bytes);
  }
  // The literals and platform are stored with the databases so that PrebuiltDatabases can tell
  // whether they still apply.
  out.literals = EncodedLiterals(literals);
  out.cpuFeatures = machine.cpu_features;
  out.tune = machine.tune;
  return true;
}

}  // namespace mennick
