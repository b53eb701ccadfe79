// The texts of the format manager that need no window: the option line of
// the scanner's format-list query, the name a user types for a custom
// format, names kept unique across the built-in and custom formats, and the
// extension a custom format's definition names.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace PellmarFunctions {

// "-x FILTER -e disk -a <tool folder>MennickTypes// -z": the scanner lists
// its built-in formats of the filter's categories.
std::string FormatListOptionLine(std::string_view filter, std::string_view toolFolder);

// A name typed into the custom list: bytes outside printable ASCII become
// ".", runs of dots one dot, a lone "." the text of kCaption_Unknown, and an
// empty result keeps `previous`.
std::string CleanTypedFormatName(std::string_view typed, std::string_view previous);

// The name as stored (halvicktypes' name rule, kCaption_Unknown for the
// empty name), followed by " 1", " 2" ... when `taken` says that the stored
// form is in use (taken compares without letter case).
std::string UniqueFormatName(std::string_view name,
                             const std::function<bool(std::string_view)>& taken);

// The value of the definition's first line that begins "ext:"; empty when none does.
std::string DefinitionExtension(std::string_view definition);

}  // namespace PellmarFunctions
