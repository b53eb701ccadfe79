// One reader per kind of content, each on one of Debian's metadata
// libraries. A reader is given a path that names an already opened file
// (/proc/self/fd/N), so no link can redirect it; it fills what it finds and
// may throw on a damaged file.
#pragma once

#include "ContentFacts.h"

#include <string>
#include <string_view>

namespace corvatch {

enum class ContentKind { None, Photo, Audio, Pdf, OfficePackage, OpenDocument, Compound, Html };

// The kind of content a recovered file holds, from its extension (any case).
ContentKind KindOfExtension(std::string_view extension);

ContentFacts ReadPhotoFacts(const std::string& path);                      // Exiv2
ContentFacts ReadAudioFacts(const std::string& path);                      // TagLib
ContentFacts ReadPdfFacts(const std::string& path);                        // poppler
ContentFacts ReadPackageFacts(const std::string& path, ContentKind kind);  // libzip + libxml2
ContentFacts ReadCompoundFacts(const std::string& path);                   // libgsf
ContentFacts ReadHtmlFacts(const std::string& path);                       // libxml2

// The facts of the file open as `fd` with the given extension; empty facts
// when the kind is unknown or the file is damaged (nothing ever escapes).
ContentFacts ReadFacts(int fd, std::string_view extension);

}  // namespace corvatch
