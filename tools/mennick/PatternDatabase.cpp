#include "PatternDatabase.h"

#include <hs/hs.h>

#include <cstdlib>
#include <memory>

namespace mennick {

std::string EncodedLiterals(const std::vector<SearchedLiteral>& literals) {
  std::string encoded;
  for (const SearchedLiteral& literal : literals) {
    encoded += static_cast<char>(literal.bytes.size());  // six bytes at most
    encoded += literal.bytes;
  }
  return encoded;
}

hs_database* CompileLiterals(const std::vector<SearchedLiteral>& literals, std::string& error) {
  std::vector<const char*> bytes;
  std::vector<size_t> lengths;
  std::vector<unsigned> flags(literals.size(), 0), ids;
  for (size_t i = 0; i < literals.size(); ++i) {
    bytes.push_back(literals[i].bytes.data());
    lengths.push_back(literals[i].bytes.size());
    ids.push_back(static_cast<unsigned>(i));
  }
  hs_database* database = nullptr;
  hs_compile_error_t* failure = nullptr;
  if (hs_compile_lit_multi(bytes.data(), flags.data(), ids.data(), lengths.data(),
                           static_cast<unsigned>(literals.size()), HS_MODE_BLOCK, nullptr,
                           &database, &failure) != HS_SUCCESS) {
    error = failure && failure->message ? failure->message : "the signatures could not be compiled";
    hs_free_compile_error(failure);
    return nullptr;
  }
  return database;
}

hs_database* PrebuiltDatabase(const PrebuiltPatterns& prebuilt,
                              const std::vector<SearchedLiteral>& literals) {
  hs_platform_info_t machine{};
  if (hs_populate_platform(&machine) != HS_SUCCESS || machine.tune != prebuilt.tune ||
      machine.cpu_features != prebuilt.cpuFeatures ||
      prebuilt.literals != EncodedLiterals(literals))
    return nullptr;
  hs_database* database = nullptr;
  // (which also turns down a database of another Hyperscan version)
  if (hs_deserialize_database(prebuilt.database.data(), prebuilt.database.size(), &database) !=
      HS_SUCCESS)
    return nullptr;
  return database;
}

bool SerializeLiterals(const std::vector<SearchedLiteral>& literals, SerializedPatterns& out,
                       std::string& error) {
  hs_platform_info_t machine{};
  if (hs_populate_platform(&machine) != HS_SUCCESS) {
    error = "this machine's platform is unknown to Hyperscan";
    return false;
  }
  const std::unique_ptr<hs_database, decltype(&hs_free_database)> database(
      CompileLiterals(literals, error), hs_free_database);
  if (!database) return false;
  char* bytes = nullptr;
  size_t length = 0;
  if (hs_serialize_database(database.get(), &bytes, &length) != HS_SUCCESS) {
    error = "the database could not be serialized";
    return false;
  }
  out.database.assign(bytes, length);
  std::free(bytes);
  out.literals = EncodedLiterals(literals);
  out.cpuFeatures = machine.cpu_features;
  out.tune = machine.tune;
  return true;
}

}  // namespace mennick
