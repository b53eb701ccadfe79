// Text of one element of an XML or HTML document, parsed by libxml2 with no
// network and no external entities. An XML document with a document type is
// refused, so no entity of its own can be expanded (HTML declares none).
#pragma once

#include <string>
#include <string_view>

namespace corvatch {

// The largest document member or HTML head read.
inline constexpr size_t kMaxMarkupBytes = 1 << 20;

struct ElementName {
  const char* namespaceUri;  // nullptr: any namespace (HTML)
  const char* localName;
};

// The text of the first element named `name`; "" when there is none.
std::string XmlElementText(std::string_view document, ElementName name);
std::string HtmlElementText(std::string_view document, ElementName name);

}  // namespace corvatch
