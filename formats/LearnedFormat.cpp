/*
 * Turns a HalvickReport into the pieces of a custom format: its extension, a unique name, the size
 * limit and the definition text. When the report cannot be used, it builds the failure message
 * instead. LearnedDefinition checks the report against the scanner's bounds while it builds. At
 * the first breach it returns none and puts the reason in `why`; LearnFailureMessage then prefers
 * the tool's own failure text to that reason.
 */
#include "formats/LearnedFormat.h"

#include <algorithm>
#include <cctype>

#include "plugins/halvicktypes/HalvickTypesFormat.h"
#include "formats/FormatNames.h"
#include "formats/FormatTexts.h"
#include "base/Text.h"
#include "shared/LanguageStrings.h"

namespace PellmarFunctions {

namespace {

// What the scanner takes of an identifier: 2 to 64 bytes as hexadecimal.
bool usableBytes(const std::string& hex, bool wildcards) {
  // 4 to 128 hex characters of even count, that is 2 to 64 whole bytes: "4D5A" passes, "4D5" fails
  // on its odd length.
  if (hex.size() < 4 || hex.size() > 128 || hex.size() % 2) return false;
  return std::all_of(hex.begin(), hex.end(), [&](char c) {
    // The '?' wildcard is allowed only for start identifiers; the end check passes false.
    return std::isxdigit(static_cast<unsigned char>(c)) || (wildcards && c == '?');
  });
}

// A start identifier may begin at offset 0 to 4096, an end identifier's extra count may be 0 to 1
// << 20, and each list may hold up to 64 identifiers.
constexpr int32_t kMaxStartOffset = 4096;
constexpr int32_t kMaxExtra = 1 << 20;
constexpr size_t kMaxIdentifiers = 64;
constexpr size_t kErrorsShown = 5;
constexpr int kMaxMiB = 1 << 16;  // what the scanner takes
constexpr int kDefaultMiB = 2048;

}  // namespace

// An unusable extension becomes empty, which makes LearnedDefinition leave out the "ext:" line.
std::string LearnedExtension(std::string_view exampleExtension) {
  return halvicktypes::UsableExtension(exampleExtension) ? std::string(exampleExtension)
                                                         : std::string();
}

std::string LearnedFormatName(const std::optional<std::string>& application,
                              std::string_view extension,
                              const std::function<bool(std::string_view)>& taken) {
  std::string name;
  if (application) {
    // Removes every ".app" in the name, not only a trailing one.
    name = tovrin::ReplaceAll(*application, ".app", "");
    std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
    // The extension is added only when some of the name is left, so an empty name reaches
    // UniqueFormatName.
    if (!name.empty()) name += " " + std::string(extension);
  }
  return UniqueFormatName(name, taken);
}

std::optional<int> LearnedSizeLimitMiB(const HalvickReport& report) {
  const int mib = report.sizeLimitMiB.value_or(0);
  // Zero, negative and above-65536 values all count as no limit: 70000 gives none, so the
  // definition falls back to 2048.
  if (mib <= 0 || mib > kMaxMiB) return std::nullopt;
  return mib;
}

std::optional<std::string> LearnedDefinition(std::string_view extension,
                                             const HalvickReport& report, std::string& why) {
  // At least one start identifier is required; the reason tells "nothing found" apart from "only
  // end identifiers".
  if (report.starts.empty()) {
    why = report.ends.empty() ? FormatTexts::kText_NoCommonPattern()
                              : FormatTexts::kText_OnlyEndIdentifiers();
    return std::nullopt;
  }
  if (report.starts.size() > kMaxIdentifiers || report.ends.size() > kMaxIdentifiers) {
    why = FormatTexts::kText_TooManyIdentifiers();
    return std::nullopt;
  }
  std::string definition;
  if (!extension.empty()) definition += "ext:" + std::string(extension) + "\r";
  // where the learner gave no limit the scanner takes, the old 2 GiB
  definition +=
      "max:" + std::to_string(LearnedSizeLimitMiB(report).value_or(kDefaultMiB)) + "\rapp:Tovrin\r";
  for (const HalvickIdentifier& start : report.starts) {
    // The definition is checked while it is built, so one bad identifier discards the whole
    // definition.
    if (start.number < 0 || start.number > kMaxStartOffset || !usableBytes(start.bytes, true)) {
      why = FormatTexts::kText_UnusableStartIdentifier();
      return std::nullopt;
    }
    definition += "idtype: idfrom:" + std::to_string(start.number) + " id:" + start.bytes + "\r";
  }
  for (const HalvickIdentifier& end : report.ends) {
    if (end.number < 0 || end.number > kMaxExtra || !usableBytes(end.bytes, false)) {
      why = FormatTexts::kText_UnusableEndIdentifier();
      return std::nullopt;
    }
    // Each end identifier takes three CR-ended lines; the last two are indented with tabs and idto
    // is always -1.
    definition += "idlast: idextra:" + std::to_string(end.number) +
                  "\r\t\tidto:-1\r\t\tid:" + end.bytes + "\r";
  }
  return definition;
}

std::string LearnFailureMessage(const HalvickReport& report, const std::string& why) {
  std::string message = gVarnholtLanguageStrings::kText_UnableToDetermineCommonPattern() + "\r\r";
  message += FormatTexts::kText_LearnFailureWhy(report.failure.empty() ? why : report.failure);
  // Both counts are needed; if either is missing the count is reported as unknown.
  if (report.used && report.given)
    message += "\r" + FormatTexts::kText_ExamplesUsed(*report.used, *report.given);
  else
    message += "\r" + FormatTexts::kText_ExamplesUsedUnknown();
  // At most kErrorsShown reasons are listed: with 8 errors, the first 5 appear, followed by a line
  // counting the other 3.
  for (size_t i = 0; i < report.errors.size() && i < kErrorsShown; ++i)
    message += "\r" + report.errors[i];
  if (report.errors.size() > kErrorsShown)
    message += "\r" + FormatTexts::kText_MoreExamplesLeftOut(report.errors.size() - kErrorsShown);
  return message;
}

}  // namespace PellmarFunctions
