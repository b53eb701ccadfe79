// The ZIP-based documents whose first entry, "mimetype", names the kind of
// document: the OpenDocument family and EPUB books.
#pragma once

#include <string_view>

namespace mennick {

// The format name for the media type a "mimetype" entry holds ("ODT",
// "ODS", ..., "EPUB"), or empty for any other text.
std::string_view OpenDocumentFormat(std::string_view mimeType);

}  // namespace mennick
