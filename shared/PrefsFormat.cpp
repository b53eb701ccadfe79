/*
 * Turns a preferences body into file bytes and back, and splits a decoded body into key/value
 * records. Prefs_EncodeFile puts the file key, encoded under the fixed key, ahead of the body
 * encoded under that file key. Prefs_DecodeFile undoes both steps, and Prefs_ReadRecords walks the
 * plain body with a BodyReader.
 */
#include "shared/PrefsFormat.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "plugins/VarnholtCodec.h"
#include "shared/Records.h"

namespace PreferencesModule1 {

std::string Prefs_FixedKey() {
  const char* configured = std::getenv("TOVRIN_PREFS_KEY");
  return configured != nullptr && *configured != '\0' ? configured : std::string(kDefaultFixedKey);
}

std::string Prefs_NewFileKey() {
  // Seeded once per run from the system's random device and shared by every later call.
  static std::mt19937_64 generator{std::random_device{}()};
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::string key;
  for (size_t i = 0; i < kFileKeyLength; ++i)
    key += static_cast<char>(64 + static_cast<int>(26 * uniform(generator)));
  return key;
}

std::string Prefs_EncodeFile(std::string_view body, std::string_view fileKey) {
  return VarnholtEncode(fileKey, Prefs_FixedKey()) + VarnholtEncode(body, fileKey);
}

std::optional<std::string> Prefs_DecodeFile(std::string_view fileBytes) {
  if (fileBytes.size() < kFileKeyLength) return std::nullopt;
  const std::string fileKey = VarnholtDecode(fileBytes.substr(0, kFileKeyLength), Prefs_FixedKey());
  return VarnholtDecode(fileBytes.substr(kFileKeyLength), fileKey);
}

namespace {

// Reads one length-prefixed field of a body, never past its end.
class BodyReader {
 public:
  explicit BodyReader(std::string_view body) : body_(body) {}

  // A record needs at least two bytes left; with one byte or none the walk stops.
  bool hasRecord() const { return position_ + 1 < body_.size(); }

  // False at a length of 2^31 or more.
  bool readField(std::string& field) {
    // Near the end, take(4) returns only what is left: two bytes are read as a 2-byte length, and
    // three bytes give a length of 0.
    const uint64_t length = gVarnholtGlobals1::Str_ReturnLong(take(4));
    if (length >= (uint64_t{1} << 31)) return false;
    field = std::string(take(static_cast<size_t>(length)));
    return true;
  }

 private:
  std::string_view take(size_t count) {
    const std::string_view bytes = body_.substr(position_, count);
    position_ += bytes.size();
    return bytes;
  }

  std::string_view body_;
  size_t position_ = 0;
};

}  // namespace

std::vector<Record> Prefs_ReadRecords(std::string_view body) {
  std::vector<Record> records;
  BodyReader reader(body);
  while (reader.hasRecord()) {
    Record record;
    if (!reader.readField(record.first) || !reader.readField(record.second)) break;
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace PreferencesModule1
