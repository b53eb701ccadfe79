// The rule that turns text read from a file's content (hostile input) into
// one file name that is valid on every drive a recovery may write to: one
// path component, no control or invisible format characters, none of
// ? * : < > | " \ /, no leading dot, no trailing dot or blank, no reserved
// device name, at most kMaxNameBytes bytes with the extension.
#pragma once

#include <string>
#include <string_view>

namespace corvatch {

inline constexpr size_t kMaxNameBytes = 200;

// The text made safe as the stem of a name (UTF-8, NFC); "" when nothing
// usable is left.
std::string SafeStem(std::string_view text);

// Whether an extension can be kept as it stands on every such drive.
bool IsKeepableExtension(std::string_view extension);

// The name "stem (n).extension" (no " (n)" for n == 1), the stem shortened
// at a character boundary so that the whole fits kMaxNameBytes; "" when no
// stem is left.
std::string CandidateName(std::string_view stem, std::string_view extension, unsigned n);

// Whether `name` already is one of the candidate names of stem and extension.
bool IsCandidateName(std::string_view name, std::string_view stem, std::string_view extension);

// The key under which two names clash on a drive that ignores letter case.
std::string CaseKey(std::string_view name);

// "File12.jpg" -> {"File12", "jpg"}; a name without a dot has no extension.
struct SplitName {
  std::string stem, extension;
};
SplitName SplitExtension(std::string_view name);

}  // namespace corvatch
