// The OpenDocument family: a ZIP whose first entry, "mimetype", names the
// kind of document.
#pragma once

#include <string_view>

namespace mennick {

// The format name for an OpenDocument media type ("ODT", "ODS", ...), or
// empty for any other text.
std::string_view OpenDocumentFormat(std::string_view mimeType);

}  // namespace mennick
