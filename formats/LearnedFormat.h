// The custom format that the learner makes of what Halvick reported: its
// name, its definition lines, and the words for a learn that gave none.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formats/HalvickOutput.h"

namespace PellmarFunctions {

// The extension as the definition's "ext:" line carries it: one the scanner
// can name files with (halvicktypes::UsableExtension), else none.
std::string LearnedExtension(std::string_view exampleExtension);

// The application's name without ".app" and control bytes, a blank and the
// extension; kCaption_Unknown when no application is known; made unique
// against `taken` under the one name rule.
std::string LearnedFormatName(const std::optional<std::string>& application,
                              std::string_view extension,
                              const std::function<bool(std::string_view)>& taken);

// The size limit the learner drew from the examples, where it gave one the
// scanner takes: what the definition's "max:" line holds and the window says.
std::optional<int> LearnedSizeLimitMiB(const HalvickReport& report);

// The definition lines: "ext:" (when there is an extension), "max:" with the
// learned size limit (2048 MiB where there is none),
// "app:Tovrin", a line per start identifier, three per end identifier. None
// when the report cannot make a format the scanner takes; `why` says why.
std::optional<std::string> LearnedDefinition(std::string_view extension,
                                             const HalvickReport& report, std::string& why);

// The message for a learn that gave no format: the common words, then why
// and how many examples were used.
std::string LearnFailureMessage(const HalvickReport& report, const std::string& why);

}  // namespace PellmarFunctions
