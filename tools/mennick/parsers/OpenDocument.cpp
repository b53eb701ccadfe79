/*
 * Maps a mimetype entry's text to a format name: EPUB needs an exact match, and otherwise the
 * OpenDocument prefix is stripped and the rest must equal one listed kind exactly.
 */
#include "OpenDocument.h"

namespace mennick {

std::string_view OpenDocumentFormat(std::string_view mimeType) {
  if (mimeType == "application/epub+zip") return "EPUB";
  constexpr std::string_view kPrefix = "application/vnd.oasis.opendocument.";
  struct Kind {
    std::string_view type, format;
  };
  static constexpr Kind kKinds[] = {
      {"text", "ODT"},    {"spreadsheet", "ODS"}, {"presentation", "ODP"}, {"graphics", "ODG"},
      {"formula", "ODF"}, {"chart", "ODC"},       {"database", "ODB"},
  };
  if (!mimeType.starts_with(kPrefix)) return {};
  mimeType.remove_prefix(kPrefix.size());
  // A longer suffix such as "text-template" matches no kind, so it gives empty.
  for (const Kind& kind : kKinds)
    if (kind.type == mimeType) return kind.format;
  return {};
}

}  // namespace mennick
